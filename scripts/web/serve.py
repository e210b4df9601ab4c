#!/usr/bin/python3
"""Serves the static web site on the loopback address, as a static host would.

Right MIME types (application/wasm for the program, application/manifest+json
for the manifest), gzip for clients that ask for it, ETag revalidation with
"Cache-Control: no-cache" so a new build is seen at once. GET and HEAD only,
files inside the site folder only. Prints the address once it listens.

Usage: serve.py [--port N] [--port-file FILE] [--no-gzip] [--log FILE] SITE-DIR
(--log appends one line a response: method, path, status, body bytes sent.)
"""

import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# Pictures are compressed already; everything else is worth gzip.
NOT_COMPRESSED = {".png"}


class Site:
    def __init__(self, root, use_gzip):
        self.root = os.path.realpath(root)
        self.use_gzip = use_gzip
        self.lock = threading.Lock()
        self.cache = {}  # (path, mtime, size) -> (etag, raw, gzipped or None)

    def find(self, url_path):
        path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path)
        if "\0" in path:
            return None
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        return full if os.path.isfile(full) else None

    def load(self, full):
        st = os.stat(full)
        key = (full, st.st_mtime_ns, st.st_size)
        with self.lock:
            hit = self.cache.get(key)
        if hit:
            return hit
        with open(full, "rb") as f:
            raw = f.read()
        etag = '"%s"' % hashlib.sha256(raw).hexdigest()[:20]
        ext = os.path.splitext(full)[1]
        packed = gzip.compress(raw, 6, mtime=0) if self.use_gzip and ext not in NOT_COMPRESSED else None
        entry = (etag, raw, packed, st.st_mtime)
        with self.lock:
            self.cache = {k: v for k, v in self.cache.items() if k[0] != full}
            self.cache[key] = entry
        return entry


def handler_for(site, quiet, log_file=None):
    log_lock = threading.Lock()

    def sent(method, path, status, length):
        if not log_file:
            return
        with log_lock, open(log_file, "a") as f:
            f.write("%s %s %d %d\n" % (method, path, status, length))

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "yomineko-serve"
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            if not quiet:
                sys.stderr.write("serve: %s\n" % (fmt % args))

        def do_HEAD(self):
            self.respond(body=False)

        def do_GET(self):
            self.respond(body=True)

        def respond(self, body):
            full = site.find(self.path)
            if not full:
                data = b"not found\n"
                self.send_response(404)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                if body:
                    self.wfile.write(data)
                sent(self.command, self.path, 404, len(data) if body else 0)
                return
            etag, raw, packed, mtime = site.load(full)
            ext = os.path.splitext(full)[1]
            headers = {
                "Content-Type": TYPES.get(ext, "application/octet-stream"),
                "Cache-Control": "no-cache",
                "ETag": etag,
                "Last-Modified": email.utils.formatdate(mtime, usegmt=True),
                "Vary": "Accept-Encoding",
                "X-Content-Type-Options": "nosniff",
            }
            if os.path.basename(full) == "sw.js":
                headers["Service-Worker-Allowed"] = "/"
            if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304)
                for k, v in headers.items():
                    if k != "Content-Type":
                        self.send_header(k, v)
                self.send_header("Content-Length", "0")
                self.end_headers()
                sent(self.command, self.path, 304, 0)
                return
            data = raw
            if packed is not None and "gzip" in self.headers.get("Accept-Encoding", ""):
                data = packed
                headers["Content-Encoding"] = "gzip"
            self.send_response(200)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if body:
                try:
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    pass
            sent(self.command, self.path, 200, len(data) if body else 0)

    return Handler


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8080, help="0 picks a free one")
    ap.add_argument("--port-file", help="write the port here once listening")
    ap.add_argument("--no-gzip", action="store_true")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--log", help="append a line per response here (bytes sent)")
    args = ap.parse_args(argv)
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.stderr.write("serve: no site at %s (build it with ./scripts/build-web)\n" % args.site)
        return 1
    site = Site(args.site, not args.no_gzip)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler_for(site, args.quiet, args.log))
    except OSError as e:
        if args.port == 0:
            raise
        sys.stderr.write("serve: port %d is taken (%s); using a free one\n" % (args.port, e.strerror))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler_for(site, args.quiet, args.log))
    server.daemon_threads = True
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % port)
        os.replace(args.port_file + ".tmp", args.port_file)
    print("serving %s on http://127.0.0.1:%d/" % (os.path.realpath(args.site), port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
