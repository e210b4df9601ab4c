#include "hosts/web/WebFileExchange.h"

#include <emscripten.h>

#include <cstdint>

#include "engine/base/Log.h"
#include "game/common/ProgressFile.h"

namespace yomineko::web {

namespace {

// The file to the player: shared where the browser shares files (the iPad's sheet), else
// downloaded. 1 when the file went to the browser.
EM_JS(int, yk_file_offer, (const char* name, const uint8_t* data, int size), {
    var fileName = UTF8ToString(name);
    var bytes = HEAPU8.slice(data, data + size);
    var type = "application/json";
    var download = function() {
        var blob = new Blob([bytes], {type: type});
        var link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = fileName;
        link.style.display = "none";
        document.body.appendChild(link);
        link.click();
        setTimeout(function() { URL.revokeObjectURL(link.href); link.remove(); }, 60000);
    };
    try {
        var file = new File([bytes], fileName, {type: type});
        if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
            navigator.share({files: [file], title: fileName}).catch(function(e) {
                // Cancelled by the player: nothing more. Refused (no gesture): a download.
                if (!e || e.name !== "AbortError") download();
            });
            return 1;
        }
    } catch (e) {}
    download();
    return 1;
});

// Reads a File from the page (at most limit bytes) into the game.
EM_JS(void, yk_file_install, (int limit), {
    var deliver = function(file) {
        if (!file) return;
        file.slice(0, limit).arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer);
            var data = _malloc(Math.max(1, bytes.length));
            HEAPU8.set(bytes, data);
            var nameBytes = lengthBytesUTF8(file.name) + 1;
            var name = _malloc(nameBytes);
            stringToUTF8(file.name, name, nameBytes);
            Module._yk_web_file_in(name, data, bytes.length);
            _free(name);
            _free(data);
        }, function() { console.warn("files: " + file.name + " could not be read"); });
    };
    Module.ykDeliverFile = deliver;
    document.addEventListener("dragover", function(e) {
        if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, "Files") >= 0) {
            e.preventDefault();
            e.dataTransfer.dropEffect = "copy";
        }
    });
    document.addEventListener("drop", function(e) {
        if (!e.dataTransfer || !e.dataTransfer.files || e.dataTransfer.files.length === 0) return;
        e.preventDefault();
        deliver(e.dataTransfer.files[0]);
    });
});

EM_JS(void, yk_file_pick, (), {
    var input = document.createElement("input");
    input.type = "file";
    input.accept = ".yomineko,.json,application/json";
    input.style.display = "none";
    input.addEventListener("change", function() {
        if (input.files && input.files.length > 0) Module.ykDeliverFile(input.files[0]);
        input.remove();
    });
    document.body.appendChild(input);
    input.click();
});

} // namespace

void WebFileExchange::installPageDrop() { yk_file_install(static_cast<int>(ProgressFile::kMaxBytes + 1)); }

bool WebFileExchange::offer(const std::string& name, const std::string& bytes, std::string& where) {
    yk_file_offer(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    // The browser says nothing of where: the downloads folder, or where the sheet sent it.
    where = "Downloads/" + name;
    eng::logTagged("web", "files: %s offered (%zu bytes)", name.c_str(), bytes.size());
    return true;
}

void WebFileExchange::pick() { yk_file_pick(); }

} // namespace yomineko::web

extern "C" {
// The page's file, read: handed to whatever on screen takes files.
EMSCRIPTEN_KEEPALIVE void yk_web_file_in(const char* name, const uint8_t* data, int size) {
    eng::FileExchange::deliver(name ? name : "", std::string(reinterpret_cast<const char*>(data), size > 0 ? size : 0));
}
}
