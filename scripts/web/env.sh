# Sourced by the web build scripts: a private emscripten config and cache, and where the
# browser library prefix and the npm packages of the browser tests are kept between runs.
# Debian's emscripten ships a frozen, read-only cache; the private one starts as a copy of it
# so that libraries it lacks can still be built once.
yk_web_cache="${YK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/yomineko-web}"
yk_web_emcache="$yk_web_cache/emscripten/cache"
export EM_CONFIG="$yk_web_cache/emscripten/config"
export EM_CACHE="$yk_web_emcache"
# emscripten's JS tools load acorn and friends from Debian's node module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

yk_web_setup_emscripten() {
  if ! command -v emcc >/dev/null; then
    echo "web: emcc not found; scripts/install-deps installs Debian's emscripten (scripts/deps/web.txt)" >&2
    return 1
  fi
  mkdir -p "$yk_web_cache/emscripten"
  local seeded="$yk_web_cache/emscripten/seeded-$(dpkg-query -W -f='${Version}' emscripten)"
  if [ ! -e "$seeded" ]; then
    rm -rf "$yk_web_emcache" "$yk_web_cache/emscripten"/seeded-*
    mkdir -p "$yk_web_emcache"
    cp -a /usr/share/emscripten/cache/. "$yk_web_emcache/"
    rm -f "$yk_web_emcache/cache.lock"
    touch "$seeded"
  fi
  sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten > "$EM_CONFIG.new"
  {
    echo
    echo "FROZEN_CACHE = False"
    echo "CACHE = '$yk_web_emcache'"
  } >> "$EM_CONFIG.new"
  mv "$EM_CONFIG.new" "$EM_CONFIG"
}
