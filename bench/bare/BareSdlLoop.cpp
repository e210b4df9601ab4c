// A bare SDL program opening the window the desktop game opens (same flags, same renderer
// request), for side-by-side memory and processor figures (bench/desktop_figures.py).
//   bare_sdl_loop WIDTH HEIGHT [--redraw] [--pictures]
// Without --redraw it draws once and then, like the game's loop on a still screen, wakes
// 60 times a second (or for an event) without drawing; with --redraw it clears and presents
// every 1/60 s, as a loop that always redraws would. With --pictures each drawing also puts
// one small picture on the screen the ways the game draws its pictures (blended, copied,
// added, tinted), so the GL driver compiles what it compiles for any 2D game: what the game
// holds beyond that loop is its own. Quits on SDL_QUIT (SIGTERM).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [--redraw]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    bool redraw = false, pictures = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--redraw") == 0) redraw = true;
        if (std::strcmp(argv[i], "--pictures") == 0) pictures = true;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Yomineko", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    // A 64 x 64 picture with soft edges: every alpha from clear to opaque.
    SDL_Texture* picture = nullptr;
    if (pictures) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
                    const Uint8 a = static_cast<Uint8>(255.0 * std::clamp(1.5 - 1.5 * d, 0.0, 1.0));
                    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                        SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4), 120, static_cast<Uint8>(y * 4), a);
                }
            picture = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
        }
    }
    auto drawPictures = [&] {
        if (!picture) return;
        const SDL_BlendMode modes[] = {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_NONE, SDL_BLENDMODE_ADD};
        float x = 10.f;
        for (SDL_BlendMode mode : modes) {
            SDL_SetTextureBlendMode(picture, mode);
            // A turned, tinted quad through the geometry call, as the game's batches go.
            const SDL_Vertex v[4] = {{{x, 10.f}, {255, 255, 255, 255}, {0.f, 0.f}},
                                     {{x + 60.f, 20.f}, {255, 200, 200, 255}, {1.f, 0.f}},
                                     {{x + 50.f, 80.f}, {200, 255, 200, 200}, {1.f, 1.f}},
                                     {{x - 10.f, 70.f}, {200, 200, 255, 255}, {0.f, 1.f}}};
            const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, picture, v, 4, idx, 6);
            const SDL_FRect dst{x, 100.f, 64.f, 64.f};
            SDL_RenderCopyF(renderer, picture, nullptr, &dst);
            x += 80.f;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 128);
        const SDL_FRect dim{0.f, 0.f, static_cast<float>(width), 40.f};
        SDL_RenderFillRectF(renderer, &dim);
    };
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double interval = 1.0 / 60.0;
    Uint64 next = SDL_GetPerformanceCounter();
    bool dirty = true, quit = false;
    while (!quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) dirty = true;
        }
        if (dirty || redraw) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            drawPictures();
            SDL_RenderPresent(renderer);
            dirty = false;
        }
        next += static_cast<Uint64>(interval * frequency);
        const double wait = static_cast<double>(static_cast<Sint64>(next - SDL_GetPerformanceCounter())) / frequency;
        if (wait > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000.0)))) {
            if (e.type == SDL_QUIT) quit = true;
            if (e.type == SDL_WINDOWEVENT) dirty = true;
        }
        if (wait < -interval) next = SDL_GetPerformanceCounter(); // fell behind: start afresh
    }
    if (picture) SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
