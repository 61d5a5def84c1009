#!/usr/bin/env python3
"""Local stand-in for the assistant's web services (API, static pages, feed).

Serves the files of one folder over plain HTTP on 127.0.0.1, with Range and
206 support. Faults are chosen per request by query parameters:

  status=N     answer status N with a short text body
  cut=N        announce the full length but close after N body bytes
  length=N     announce Content-Length N, send the real body, then close
  nolength=1   send no Content-Length; the body ends when the connection closes
  norange=1    ignore a Range header (answer 200 with the whole file)
  delay=MS     sleep MS milliseconds before each 16 KiB block of the body
  group=NAME   count the requests of group NAME being answered at once; the
               most so far is written to the file "mostInFlight-NAME" in the
               root (NAME: letters, digits, underscores)

Every request is appended to --log as one line "<path with query>\t<Range
header or ->", so tests can check what was asked. Endpoints are looked up in
ROUTES; everything else is a file below the root. The update check
("/checkKTHelperVersion" on the API server) answers "{}" (no newer version)
unless a test has published a reply as "<folder>/checkKTHelperVersion" and
points the API address at "/<folder>". The feed's "/getMenuList" and
"/getNewGameList" answer a built-in list unless a test published
"feed-<name>.json" (and "feed-<name>.delay" in milliseconds), and the
installer's "/getGameInfo2" its built-in games unless a test published
"getGameInfo2-<appid>.json". The statistics endpoints
("/countKTHelperOnline" on the API server, "/getGameList" on the feed server)
append "<path with query>\t<Host header or ->\t<Content-Type header or
->" to --received and answer a small JSON body.

Usage: webstub.py --root DIR [--port N] [--port-file FILE] [--log FILE]
                  [--received FILE]
Port 0 (the default) picks a free port; the chosen port is printed on the first
line of stdout and written to --port-file when given. To run the assistant by
hand against it, use --port 18080: the build's default server addresses
(ZP_API_SERVER, ZP_PAGE_SERVER, ZP_FEED_SERVER) point there.
"""

import argparse
import http.server
import json
import os
import re
import sys
import threading
import time
import urllib.parse

BLOCK = 16 * 1024
BIG_BLOCK = 256 * 1024


class StubState:
    def __init__(self, root, log_path, received_path=None):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.log_path = log_path
        self.received_path = received_path
        self.in_flight = {}
        self.most_in_flight = {}

    def record(self, path, range_header):
        if not self.log_path:
            return
        with self.lock, open(self.log_path, "a") as f:
            f.write("%s\t%s\n" % (path, range_header or "-"))

    def enter(self, group):
        with self.lock:
            count = self.in_flight.get(group, 0) + 1
            self.in_flight[group] = count
            if count > self.most_in_flight.get(group, 0):
                self.most_in_flight[group] = count
                with open(os.path.join(self.root, "mostInFlight-" + group), "w") as f:
                    f.write("%d\n" % count)

    def leave(self, group):
        with self.lock:
            self.in_flight[group] -= 1

    def receive(self, path, headers):
        if not self.received_path:
            return
        with self.lock, open(self.received_path, "a") as f:
            f.write("%s\t%s\t%s\n" % (path, headers.get("Host") or "-",
                                       headers.get("Content-Type") or "-"))


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "webstub/1"
    # HTTP/1.0: one request per connection, so a close always ends a body.
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        self.state.record(self.path, self.headers.get("Range"))
        group = query.get("group", "")
        if not re.fullmatch(r"\w+", group):
            self.answer(url, query)
            return
        self.state.enter(group)
        try:
            self.answer(url, query)
        finally:
            self.state.leave(group)

    def answer(self, url, query):
        route = ROUTES.get(url.path)
        if not route and url.path.endswith(VERSION_CHECK):
            route = version_check
        if route:
            route(self, query)
            return
        if "status" in query:
            self.send_text(int(query["status"]), "injected status\n")
            return
        self.send_file(url.path, query)

    def send_text(self, status, text, content_type="text/plain; charset=utf-8"):
        body = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def resolve(self, url_path):
        rel = urllib.parse.unquote(url_path).lstrip("/")
        path = os.path.realpath(os.path.join(self.state.root, rel))
        if path != self.state.root and not path.startswith(self.state.root + os.sep):
            return None
        return path if os.path.isfile(path) else None

    def send_file(self, url_path, query):
        path = self.resolve(url_path)
        if not path:
            self.send_text(404, "not found\n")
            return
        size = os.path.getsize(path)
        start, end = 0, size - 1
        status = 200
        range_header = self.headers.get("Range")
        if range_header and "norange" not in query:
            m = re.fullmatch(r"\s*bytes\s*=\s*(\d+)-(\d*)\s*", range_header)
            if not m or int(m.group(1)) >= size:
                # As nginx answers: the file's size in Content-Range and a
                # short page as the body.
                page = ("<html>\n<head><title>416 Requested Range Not Satisfiable</title></head>\n"
                        "<body>\n<center><h1>416 Requested Range Not Satisfiable</h1></center>\n"
                        "</body>\n</html>\n").encode("utf-8")
                self.send_response(416)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.send_header("Content-Range", "bytes */%d" % size)
                self.end_headers()
                self.wfile.write(page)
                return
            start = int(m.group(1))
            if m.group(2):
                end = min(int(m.group(2)), size - 1)
            status = 206

        count = end - start + 1
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        if "length" in query:
            self.send_header("Content-Length", query["length"])
        elif "nolength" not in query:
            self.send_header("Content-Length", str(count))
        self.end_headers()

        limit = int(query["cut"]) if "cut" in query else count
        delay = int(query.get("delay", "0")) / 1000.0
        block = BLOCK if delay else BIG_BLOCK
        with open(path, "rb") as f:
            f.seek(start)
            left = min(limit, count)
            while left > 0:
                if delay:
                    time.sleep(delay)
                data = f.read(min(block, left))
                if not data:
                    break
                try:
                    self.wfile.write(data)
                except OSError:
                    return
                left -= len(data)
        self.close_connection = True


def recording_json(body):
    """An endpoint that records the request and answers body as JSON."""
    def route(handler, query):
        handler.state.receive(handler.path, handler.headers)
        handler.send_text(200, body, "application/json; charset=utf-8")
    return route


def player_installer_url(handler, query):
    """The emulator installer's address, as plain text: a file of this server."""
    handler.state.receive(handler.path, handler.headers)
    host = handler.headers.get("Host") or "127.0.0.1:%d" % handler.server.server_address[1]
    handler.send_text(200, "http://%s/zpplayer_install.exe" % host)


VERSION_CHECK = "/checkKTHelperVersion"


def version_check(handler, query):
    """The update check's reply: the file published at the request's path,
    else "{}", which names no newer version."""
    handler.state.receive(handler.path, handler.headers)
    path = handler.resolve(urllib.parse.urlsplit(handler.path).path)
    body = "{}\n"
    if path:
        with open(path, encoding="utf-8") as f:
            body = f.read()
    handler.send_text(200, body, "application/json; charset=utf-8")


# The games the installer's game step can ask for, by appid.
GAME_INFO = {
    "52013": [{
        "app_download_url": "http://127.0.0.1/apk/com.morlex.sanguo.apk",
        "app_package_name": "com.morlex.sanguo",
        "gamename": "\u4e09\u56fd\u5fd7",
        "game_slt_url": "http://127.0.0.1/icon/com.morlex.sanguo.png",
        "appid": 52013,
    }],
}


def game_info(handler, query):
    """The installer's game data: the body of "getGameInfo2-<appid>.json" below
    the root when a test published one, else {"result": [games]}, empty for an
    unknown id."""
    handler.state.receive(handler.path, handler.headers)
    appid = query.get("appid", "")
    published = os.path.join(handler.state.root, "getGameInfo2-%s.json" % appid)
    if re.fullmatch(r"[0-9]+", appid) and os.path.isfile(published):
        with open(published, encoding="utf-8") as f:
            handler.send_text(200, f.read(), "application/json; charset=utf-8")
        return
    games = GAME_INFO.get(appid, [])
    handler.send_text(200, json.dumps({"result": games}) + "\n", "application/json; charset=utf-8")


def default_menus(host):
    """The feed's hot list: three games whose icons and APKs this server holds
    when a test or scripts/run.sh published them, and a menu that is not read."""
    def game(number, package, name, size):
        return {"id": number, "gamename": name, "game_size": size, "app_package_name": package,
                "game_slt_url": "http://%s/icon-%s.png" % (host, package),
                "app_download_url": "http://%s/%s.apk" % (host, package)}
    return {"result": [
        {"menuname": "\u7cbe\u54c1", "data": [game(9, "com.other.menu", "other", 1)]},
        {"menuname": "\u70ed\u95e8\u63a8\u8350", "data": [
            game(1001, "io.appium.settings", "\u8bbe\u7f6e", 52428800),
            game(1002, "com.morlex.sanguo", "\u4e09\u56fd\u5fd7", 1048575),
            game(1003, "com.morlex.xiaoxiaole", "\u5f00\u5fc3\u6d88\u6d88\u4e50", 157286400),
        ]},
    ]}


def feed(name, default):
    """A feed endpoint: the body of "feed-<name>.json" below the root when a
    test published one, else default(host) as JSON; "feed-<name>.delay" holds
    milliseconds to wait before answering, for a slow server."""
    def route(handler, query):
        handler.state.receive(handler.path, handler.headers)
        base = os.path.join(handler.state.root, "feed-" + name)
        if os.path.isfile(base + ".delay"):
            with open(base + ".delay") as f:
                time.sleep(int(f.read().strip() or "0") / 1000.0)
        if os.path.isfile(base + ".json"):
            with open(base + ".json", "rb") as f:
                body = f.read()
        else:
            host = handler.headers.get("Host") or "127.0.0.1:%d" % handler.server.server_address[1]
            body = (json.dumps(default(host)) + "\n").encode("utf-8")
        handler.send_response(200)
        handler.send_header("Content-Type", "application/json; charset=utf-8")
        handler.send_header("Content-Length", str(len(body)))
        handler.end_headers()
        try:
            handler.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # a client that refuses a huge reply closes early
    return route


# Path -> handler(handler, query), for endpoints that are not plain files.
ROUTES = {
    "/getTavrinUrl": player_installer_url,
    "/countKTHelperOnline": recording_json('{"result":0}\n'),
    "/getGameList": recording_json('{"result":[]}\n'),
    "/getGameInfo2": game_info,
    VERSION_CHECK: version_check,
    "/getMenuList": feed("getMenuList", default_menus),
    "/getNewGameList": feed("getNewGameList", lambda host: {"result": [{"gamename": "\u4e09\u56fd\u5fd7"}]}),
}


def main():
    parser = argparse.ArgumentParser(description="local web-service stand-in")
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--received")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.state = StubState(args.root, args.log, args.received)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".new"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
