#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

// A part of a picture, in the picture's own pixels (x right, y down from its top left).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelBox& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
// How pixels are fitted to the screen after decoding: shrunk by scale (held to 0.5 - 1) where
// the screen shows fewer pixels than the picture has, and, with trim, cut to the box of the
// visible pixels plus a clear border wide enough that sampling at the cut edge still meets
// only clear pixels.
struct PictureFit {
    // Below half the linear filter would skip pixels and shimmer.
    static constexpr float kSmallestScale = 0.5f;
    float scale = 1.f;
    bool trim = false;
    bool operator==(const PictureFit& o) const { return scale == o.scale && trim == o.trim; }
    bool operator!=(const PictureFit& o) const { return !(*this == o); }
};

// Turns the bytes of a picture file (PNG, JPEG, ... through SDL_image) into RGBA32 pixels on
// background threads, so that loading a picture never holds up an update. Only the frame
// that first draws the picture waits for its pixels, and it decodes the picture itself when
// no thread has started on it yet. Jobs are started and taken on the main thread.
class PictureDecoder {
public:
    // What one decode produced; surface null on failure (error says why).
    struct Result {
        SDL_Surface* surface = nullptr; // RGBA32, owned by whoever took the result
        bool opaque = false;            // every pixel fully opaque
        int width = 0, height = 0;      // the picture's own size, whatever the fit
        PixelBox held;                  // the part of the picture the surface holds
        std::string error;
    };
    class Job;

    // Queues the bytes for decoding, fitted as asked. The job is dropped unfinished when its
    // last holder lets go.
    static std::shared_ptr<Job> start(std::vector<unsigned char> bytes, const PictureFit& fit = PictureFit());
    // The same for a whole file, read by the decoding thread too.
    static std::shared_ptr<Job> startFile(const std::string& path, const PictureFit& fit = PictureFit());
    // True once the pixels are ready (taking them would not wait).
    static bool isFinished(const Job& job);
    // Waits for the job (or does it now) and hands over its result; once per job.
    static Result take(Job& job);
    // Decodes at once on the calling thread, fitted as asked.
    static Result decodeNow(const unsigned char* bytes, size_t size, const PictureFit& fit = PictureFit());
    static Result decodeFileNow(const std::string& path, const PictureFit& fit = PictureFit());
    // Fits decoded RGBA32 pixels (taking the surface, giving the one to keep); held says
    // which part of the picture the result holds.
    static SDL_Surface* fitPixels(SDL_Surface* rgba, const PictureFit& fit, PixelBox* held);
    // The first bytes of a file, enough for pngSize (fewer when the file is shorter), and
    // with pngEnds whether it ends as a whole PNG does (its last chunk, IEND).
    static std::vector<unsigned char> readHeader(const std::string& path, bool* pngEnds = nullptr);
    // Whether bytes end with a PNG's last chunk: a file cut short does not.
    static bool pngEnds(const unsigned char* bytes, size_t size);
    // False where no thread can be started (a browser build on one thread): jobs then wait,
    // undecoded, for the frame that takes them.
    static bool decodesInBackground();
    // Width and height from a PNG's header without decoding; false for other or damaged data.
    static bool pngSize(const unsigned char* bytes, size_t size, int* width, int* height);
};

} // namespace eng
