#include "engine/render/PictureDecoder.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define YK_DECODE_THREADS 1
// Two threads keep a scene's pictures decoding during its fade-in without taking the machine.
constexpr unsigned kThreads = 2;
#endif
constexpr size_t kPngHeaderBytes = 24;
// The last chunk of every PNG: IEND, empty, with its checksum.
constexpr unsigned char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
#ifdef __GLIBC__
constexpr int kLargeBlockBytes = 128 * 1024; // glibc's own starting threshold
#endif

bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false; // RGBA32: alpha is the fourth byte
    }
    return true;
}

// Pixel buffers are megabytes each and come and go with the scenes. glibc maps such blocks
// on their own only until the first one is freed, then raises its threshold and serves them
// from heaps that keep what is freed: the game would grow by every picture it ever showed.
// A fixed threshold keeps every large block mapped on its own, given back when freed.
void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

} // namespace

class PictureDecoder::Job {
public:
    Job(std::vector<unsigned char> b, std::string p, const PictureFit& f) : bytes(std::move(b)), path(std::move(p)), fit(f) {}
    ~Job() {
        if (result.surface) SDL_FreeSurface(result.surface);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    enum class State { Queued, Running, Done, Taken };
    // Only the thread that moved the job to Running touches bytes and path.
    Result run() const { return path.empty() ? decodeNow(bytes.data(), bytes.size(), fit) : decodeFileNow(path, fit); }
    std::vector<unsigned char> bytes;
    std::string path; // read by the decoding thread when not empty
    const PictureFit fit;
    State state = State::Queued; // guarded by the pool's mutex
    Result result;
};

namespace {

class Pool {
public:
    static Pool& instance() {
        // Never destroyed: threads may still be waiting on it while statics go away at exit.
        static Pool* pool = new Pool();
        return *pool;
    }

    void push(const std::shared_ptr<PictureDecoder::Job>& job) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) startThreads();
        if (threads.empty()) return; // taken, and decoded, by the frame that draws it
        queue.push_back(job);
        wake.notify_one();
    }

    bool hasThreads() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!started) startThreads();
        return !threads.empty();
    }

    std::mutex mutex;
    std::condition_variable wake, finished;

private:
    void startThreads() {
        started = true;
        returnLargeBlocksToTheSystem();
        // SDL_image sets up its decoders here, on the main thread, before any thread uses them.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
#ifdef YK_DECODE_THREADS
        try {
            for (unsigned i = 0; i < kThreads; ++i) threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No threads to be had: what started keeps going, the rest decodes when drawn.
        }
        for (auto& t : threads) t.detach();
#endif
    }

    void work() {
        for (;;) {
            std::shared_ptr<PictureDecoder::Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !queue.empty(); });
                job = queue.front().lock();
                queue.pop_front();
                if (!job || job->state != PictureDecoder::Job::State::Queued) continue;
                job->state = PictureDecoder::Job::State::Running;
            }
            PictureDecoder::Result r = job->run();
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->result = r;
                job->bytes = {};
                job->path.clear();
                job->state = PictureDecoder::Job::State::Done;
            }
            finished.notify_all();
        }
    }

    std::deque<std::weak_ptr<PictureDecoder::Job>> queue;
    std::vector<std::thread> threads;
    bool started = false;
};

} // namespace

std::shared_ptr<PictureDecoder::Job> PictureDecoder::start(std::vector<unsigned char> bytes, const PictureFit& fit) {
    auto job = std::make_shared<Job>(std::move(bytes), std::string(), fit);
    Pool::instance().push(job);
    return job;
}

std::shared_ptr<PictureDecoder::Job> PictureDecoder::startFile(const std::string& path, const PictureFit& fit) {
    auto job = std::make_shared<Job>(std::vector<unsigned char>(), path, fit);
    Pool::instance().push(job);
    return job;
}

PictureDecoder::Result PictureDecoder::decodeFileNow(const std::string& path, const PictureFit& fit) {
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char chunk[65536];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    if (bytes.empty()) {
        Result r;
        r.error = "cannot read " + path;
        return r;
    }
    return decodeNow(bytes.data(), bytes.size(), fit);
}

std::vector<unsigned char> PictureDecoder::readHeader(const std::string& path, bool* pngEnds) {
    // A few bytes of many files while a scene is built: plain reads, no stdio buffer.
    std::vector<unsigned char> head(kPngHeaderBytes);
    ssize_t n = 0;
    if (pngEnds) *pngEnds = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        n = ::read(fd, head.data(), head.size());
        if (pngEnds) {
            unsigned char tail[sizeof kPngEnd];
            const off_t size = ::lseek(fd, 0, SEEK_END);
            *pngEnds = size >= static_cast<off_t>(sizeof tail) &&
                       ::pread(fd, tail, sizeof tail, size - static_cast<off_t>(sizeof tail)) == static_cast<ssize_t>(sizeof tail) &&
                       PictureDecoder::pngEnds(tail, sizeof tail);
        }
        ::close(fd);
    }
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return head;
}

bool PictureDecoder::pngEnds(const unsigned char* bytes, size_t size) {
    return bytes && size >= sizeof kPngEnd && std::equal(kPngEnd, kPngEnd + sizeof kPngEnd, bytes + size - sizeof kPngEnd);
}

bool PictureDecoder::decodesInBackground() { return Pool::instance().hasThreads(); }

bool PictureDecoder::isFinished(const Job& job) {
    std::lock_guard<std::mutex> lock(Pool::instance().mutex);
    return job.state == Job::State::Done || job.state == Job::State::Taken;
}

PictureDecoder::Result PictureDecoder::take(Job& job) {
    Pool& pool = Pool::instance();
    std::unique_lock<std::mutex> lock(pool.mutex);
    if (job.state == Job::State::Queued) {
        // No thread has it yet: quicker to decode it here than to wait for one to be free.
        job.state = Job::State::Running;
        lock.unlock();
        Result r = job.run();
        lock.lock();
        job.result = r;
        job.bytes = {};
        job.path.clear();
        job.state = Job::State::Done;
    }
    pool.finished.wait(lock, [&job] { return job.state != Job::State::Running; });
    Result r;
    if (job.state == Job::State::Done) {
        r = job.result;
        job.result = Result();
        job.state = Job::State::Taken;
    } else {
        r.error = "picture already taken";
    }
    return r;
}

PictureDecoder::Result PictureDecoder::decodeNow(const unsigned char* bytes, size_t size, const PictureFit& fit) {
    Result r;
    if (!bytes || size == 0 || size > 0x7fffffff) {
        r.error = "no picture data";
        return r;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) {
        r.error = IMG_GetError();
        return r;
    }
    SDL_Surface* rgba = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
        if (!rgba) {
            r.error = SDL_GetError();
            return r;
        }
    }
    r.width = rgba->w;
    r.height = rgba->h;
    r.surface = fitPixels(rgba, fit, &r.held);
    if (!r.surface) {
        r.error = SDL_GetError();
        return r;
    }
    r.opaque = !SDL_MUSTLOCK(r.surface) && allOpaque(r.surface);
    return r;
}

SDL_Surface* PictureDecoder::fitPixels(SDL_Surface* rgba, const PictureFit& fit, PixelBox* held) {
    PixelBox box{0, 0, rgba->w, rgba->h};
    if (held) *held = box;
    const float scale = std::isfinite(fit.scale) ? std::min(1.f, std::max(PictureFit::kSmallestScale, fit.scale)) : 1.f;
    if (fit.trim && !SDL_MUSTLOCK(rgba)) {
        int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x)
                if (row[x * 4 + 3] != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = y;
                }
        }
        if (x1 < 0) {
            x0 = x1 = y0 = y1 = 0; // nothing visible: one clear pixel stands for it
        }
        // Clear pixels kept round the visible ones: the linear filter, shrinking or drawing,
        // reads a pixel or two beyond the one it fills.
        const int border = static_cast<int>(std::ceil(1.f / scale)) + 1;
        box.x = std::max(0, x0 - border);
        box.y = std::max(0, y0 - border);
        box.w = std::min(rgba->w, x1 + 1 + border) - box.x;
        box.h = std::min(rgba->h, y1 + 1 + border) - box.y;
    }
    const int w = std::max(1, static_cast<int>(std::lround(box.w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(box.h * scale)));
    if (box.x == 0 && box.y == 0 && box.w == rgba->w && box.h == rgba->h && w == rgba->w && h == rgba->h)
        return rgba;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return rgba; // kept whole: memory is short, the picture still draws
    SDL_Rect from{box.x, box.y, box.w, box.h};
    const bool done = w == box.w && h == box.h
                          ? (SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_NONE) == 0 &&
                             SDL_BlitSurface(rgba, &from, out, nullptr) == 0)
                          : SDL_SoftStretchLinear(rgba, &from, out, nullptr) == 0;
    if (!done) {
        SDL_FreeSurface(out);
        return rgba;
    }
    SDL_FreeSurface(rgba);
    if (held) *held = box;
    return out;
}

bool PictureDecoder::pngSize(const unsigned char* b, size_t size, int* width, int* height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!b || size < kPngHeaderBytes || !std::equal(kSignature, kSignature + 8, b)) return false;
    // The first chunk is IHDR: width and height as big-endian 32-bit numbers.
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    const uint32_t w = be32(b + 16), h = be32(b + 20);
    // PNG allows 2^31 - 1; anything that large is no picture of ours and is decoded (and
    // refused) the ordinary way.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

} // namespace eng
