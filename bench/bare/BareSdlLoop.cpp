// A bare SDL program opening the window the desktop game opens (same flags, same renderer
// request), for side-by-side memory and processor figures (bench/desktop_figures.py).
//   bare_sdl_loop WIDTH HEIGHT [--redraw]
// Without --redraw it draws once and then, like the game's loop on a still screen, wakes
// 60 times a second (or for an event) without drawing; with --redraw it clears and presents
// every 1/60 s, as a loop that always redraws would. Quits on SDL_QUIT (SIGTERM).
#include <SDL.h>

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
    const bool redraw = argc > 3 && std::strcmp(argv[3], "--redraw") == 0;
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
