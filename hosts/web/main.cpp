// yomineko-web: the game in a browser. The page (site/index.html) loads the data package,
// mounts the progress folder from IndexedDB and passes its findings in Module.ykOptions.
#include <emscripten.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "hosts/web/ReleaseConsoleLogSink.h"
#include "hosts/web/WebGame.h"
#include "hosts/web/WebTreeDump.h"

namespace {

// A text option of Module.ykOptions ("" when absent); the caller frees it.
EM_JS(char*, yk_page_option, (const char* name), {
    var o = Module.ykOptions || {};
    var v = o[UTF8ToString(name)];
    var s = v === undefined || v === null ? "" : String(v);
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

// The QA hooks: tests read the running scene and the store, and map design points to the
// page to tap through the browser's own input.
EM_JS(void, yk_page_install_qa, (), {
    Module.ykQa = {
        tree: function() { return JSON.parse(UTF8ToString(Module._yk_qa_tree())); },
        store: function() { return JSON.parse(UTF8ToString(Module._yk_qa_store())); },
        // Bytes in use on the wasm heap and the size of the wasm memory.
        heap: function() {
            var p = Module._yk_qa_heap();
            return {used: HEAPF64[p >> 3], memory: HEAPF64[(p >> 3) + 1]};
        },
        // Milliseconds a frame costs inside the game: mean and longest of the last ones.
        frameCost: function() {
            var p = Module._yk_qa_frame_cost();
            return {mean: HEAPF64[p >> 3], longest: HEAPF64[(p >> 3) + 1]};
        },
        // Frames drawn since the start: a still screen draws none.
        framesDrawn: function() { return Module._yk_qa_frames_drawn(); },
        designToPage: function(x, y) {
            var p = Module._yk_qa_design_to_page(x, y);
            return {x: HEAPF32[p >> 2], y: HEAPF32[(p >> 2) + 1]};
        },
    };
});

std::string option(const char* name) {
    char* raw = yk_page_option(name);
    std::string value = raw ? raw : "";
    std::free(raw);
    return value;
}

} // namespace

int main() {
    yomineko::web::WebOptions options;
    options.storePersistent = option("storage") != "memory";
    options.language = option("language");
    options.qa = option("qa") == "1";
    options.pictures = option("pictures");
    options.dataFollows = option("dataFollows") == "1";
    // The console keeps the play's answers and the ad hooks to itself unless asked (?debug=1).
    if (option("debug") != "1" && !options.qa) eng::Log::addSink(std::make_shared<yomineko::web::ReleaseConsoleLogSink>());
    if (!yomineko::web::WebGame::start(options)) {
        eng::logTagged("web", "the game could not start");
        EM_ASM({ if (Module.ykFailed) Module.ykFailed("start"); });
        return 1;
    }
    if (options.qa) yk_page_install_qa();
    return 0;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* yk_qa_tree() {
    static std::string text;
    text = yomineko::web::treeDumpJson();
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const float* yk_qa_design_to_page(float x, float y) {
    static float point[2];
    point[0] = point[1] = 0.f;
    if (auto* game = yomineko::web::WebGame::instance()) game->designToPage(x, y, point[0], point[1]);
    return point;
}
EMSCRIPTEN_KEEPALIVE const double* yk_qa_heap() {
    static double figures[2];
    const struct mallinfo m = mallinfo();
    figures[0] = static_cast<double>(m.uordblks);
    figures[1] = static_cast<double>(EM_ASM_DOUBLE({ return HEAP8.length; }));
    return figures;
}
EMSCRIPTEN_KEEPALIVE const double* yk_qa_frame_cost() {
    static double figures[2];
    figures[0] = figures[1] = 0.0;
    if (auto* game = yomineko::web::WebGame::instance()) game->frameCost(figures[0], figures[1]);
    return figures;
}
EMSCRIPTEN_KEEPALIVE double yk_qa_frames_drawn() {
    auto* game = yomineko::web::WebGame::instance();
    return game ? static_cast<double>(game->framesDrawn()) : 0.0;
}
EMSCRIPTEN_KEEPALIVE const char* yk_qa_store() {
    static std::string text;
    text = yomineko::web::storeDumpJson();
    return text.c_str();
}
}
