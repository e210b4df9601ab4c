#pragma once

// Intrusive reference counting shared by every node and action.
// A new object starts with one reference owned by its creator; factories hand that
// reference to the autorelease pool, which gives it up after the frame.

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; the object is deleted when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool (released after this frame).
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned int referenceCount_ = 1;
};

} // namespace eng
