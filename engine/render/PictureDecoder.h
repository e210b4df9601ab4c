#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng {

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
        std::string error;
    };
    class Job;

    // Queues the bytes for decoding. The job is dropped unfinished when its last holder lets go.
    static std::shared_ptr<Job> start(std::vector<unsigned char> bytes);
    // The same for a whole file, read by the decoding thread too.
    static std::shared_ptr<Job> startFile(const std::string& path);
    // True once the pixels are ready (taking them would not wait).
    static bool isFinished(const Job& job);
    // Waits for the job (or does it now) and hands over its result; once per job.
    static Result take(Job& job);
    // Decodes at once on the calling thread.
    static Result decodeNow(const unsigned char* bytes, size_t size);
    static Result decodeFileNow(const std::string& path);
    // The first bytes of a file, enough for pngSize (fewer when the file is shorter).
    static std::vector<unsigned char> readHeader(const std::string& path);
    // False where no thread can be started (a browser build on one thread): jobs then wait,
    // undecoded, for the frame that takes them.
    static bool decodesInBackground();
    // Width and height from a PNG's header without decoding; false for other or damaged data.
    static bool pngSize(const unsigned char* bytes, size_t size, int* width, int* height);
};

} // namespace eng
