#pragma once

namespace yomineko {

// What a scene implements to hear the confirmation dialog's Yes. The dialog keeps a
// non-owning pointer and calls result() once, on the main thread, just before it removes itself.
class ModalLayerDelegate {
public:
    // Yes was pressed. Does nothing unless overridden.
    virtual void result() {}

protected:
    // Never deleted through this interface: the scene that implements it owns itself.
    ~ModalLayerDelegate() = default;
};

} // namespace yomineko
