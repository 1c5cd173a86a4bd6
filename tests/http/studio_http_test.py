#!/usr/bin/python3
"""`s2draw studio` through plain HTTP requests: who gets in (the token, the Host header), what a
request can name (the page's files and the API, never another file), the bounds (a body over 64 MB),
the answers of the API against the commands' own outputs, saves against `s2draw import`, and the
end at a signal.

Usage: studio_http_test.py S2DRAW SAMPLES_DIR
Each test starts the built program on port 0 and reads the one line that it prints; every wait is
for an event (that line, an answer, the process's end), never for a time."""

import fcntl
import http.client
import io
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from PIL import Image

S2DRAW = None
SAMPLES = None

CSP = ("default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
       "connect-src 'self'; object-src 'none'; base-uri 'none'; frame-ancestors 'none'")
MAX_BODY = 64 << 20


def run(*args, check=True):
    return subprocess.run([S2DRAW, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=check)


def edited_picture(path, pixels):
    """convert's PNG of the file with the pixels ((x, y), index) changed, as an editor saves it."""
    picture = Image.open(io.BytesIO(run("convert", "-o", "-", path).stdout))
    for place, index in pixels:
        picture.putpixel(place, index)
    out = io.BytesIO()
    picture.save(out, format="PNG")
    return out.getvalue()


def multipart(parts):
    """(headers, body) of a multipart/form-data body of the parts [(name, bytes), ...]."""
    boundary = "s2draw-part-boundary"
    body = b"".join(f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"; filename=\"{name}\"\r\n"
                    f"Content-Type: application/octet-stream\r\n\r\n".encode() + data + b"\r\n"
                    for name, data in parts)
    return {"Content-Type": f"multipart/form-data; boundary={boundary}"}, body + f"--{boundary}--\r\n".encode()


def waits_for_a_lock(pid):
    """Whether the process waits for a file lock (a line "N: -> FLOCK ... PID ..." of /proc/locks)."""
    with open("/proc/locks") as locks:
        return any("->" in line and line.split()[5] == str(pid) for line in locks)


def wait_for(condition):
    """Until condition() holds: for something that the program does not announce."""
    while not condition():
        time.sleep(0.001)


class Studio:
    """A running studio of a copy of a screen file, stopped with SIGTERM at the end."""

    def __init__(self, folder, source="demo.s2d", name="edit.s2d"):
        self.path = os.path.join(folder, name)
        shutil.copyfile(os.path.join(SAMPLES, source), self.path)
        self.process = subprocess.Popen([S2DRAW, "studio", self.path], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.line = self.process.stdout.readline().decode()
        address = urllib.parse.urlsplit(self.line.strip())
        self.port = address.port
        self.token = urllib.parse.parse_qs(address.query)["token"][0]

    def stop(self, signal_number=signal.SIGTERM):
        """Sends the signal, waits for the end; the exit status and the rest of standard output."""
        self.process.send_signal(signal_number)
        rest, _ = self.process.communicate()
        return self.process.returncode, rest

    def request(self, method, path, *, token=True, host=None, headers=None, body=None):
        """(status, headers, body) of one request on a fresh connection."""
        if token is True:
            path += ("&" if "?" in path else "?") + "token=" + self.token
        connection = http.client.HTTPConnection("127.0.0.1", self.port)
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        if host is not False:
            connection.putheader("Host", host or f"127.0.0.1:{self.port}")
        for key, value in (headers or {}).items():
            connection.putheader(key, value)
        if body is not None:
            connection.putheader("Content-Length", str(len(body)))
        connection.endheaders(body)
        response = connection.getresponse()
        answer = (response.status, response.headers, response.read())
        connection.close()
        return answer

    def get(self, path, **options):
        return self.request("GET", path, **options)

    def post(self, path, body, **options):
        return self.request("POST", path, body=body, **options)


class StudioTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="studio-http-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)  # after tearDown, pass or fail
        self.studio = Studio(self.folder)

    def tearDown(self):
        if self.studio.process.poll() is None:
            status, _ = self.studio.stop()
            self.assertEqual(status, 0)

    def edited_picture(self, pixels):
        return edited_picture(self.studio.path, pixels)


class Access(StudioTestCase):
    def test_the_line_and_the_token(self):
        self.assertRegex(self.studio.line, r"^http://127\.0\.0\.1:[0-9]+/\?token=[A-Za-z0-9_-]{22,}\n$")
        token = self.studio.token
        wrong = ("A" if token[0] != "A" else "B") + token[1:]
        cookie = f"s2draw_token_{self.studio.port}"
        cases = [
            ("no token", dict(token=False), 403),
            ("a wrong token", dict(token=False, headers={"Authorization": "Bearer " + wrong}), 403),
            ("the token cut short", dict(token=False, headers={"Authorization": "Bearer " + token[:-1]}), 403),
            ("the token and more", dict(token=False, headers={"Authorization": "Bearer " + token + "x"}), 403),
            ("an empty token", dict(token=False, headers={"Cookie": cookie + "="}), 403),
            ("another studio's cookie", dict(token=False, headers={"Cookie": f"s2draw_token_1={token}"}), 403),
            ("a cookie whose name only starts as the studio's",
             dict(token=False, headers={"Cookie": f"{cookie}0={token}; x{cookie}={token}"}), 403),
            ("the token as another kind of authorization", dict(token=False, headers={"Authorization": "Basic " + token}),
             403),
            ("the token in another parameter", dict(token=False, headers={}, path_suffix="?tokens=" + token), 403),
            ("the token in the address", dict(), 200),
            ("the token as a bearer", dict(token=False, headers={"Authorization": "Bearer " + token}), 200),
            ("the token as the cookie", dict(token=False, headers={"Cookie": f"other=1; {cookie}={token}"}), 200),
        ]
        for what, options, status in cases:
            with self.subTest(what):
                suffix = options.pop("path_suffix", "")
                for path in ("/", "/api/info"):
                    self.assertEqual(self.studio.get(path + suffix, **options)[0], status, path)
        self.assertEqual(self.studio.post("/api/import", b"", token=False)[0], 403)

    def test_the_page_gives_the_cookie(self):
        status, headers, _ = self.studio.get("/")
        self.assertEqual(status, 200)
        cookie = headers["Set-Cookie"]
        self.assertTrue(cookie.startswith(f"s2draw_token_{self.studio.port}={self.studio.token};"), cookie)
        for attribute in ("HttpOnly", "SameSite=Strict", "Path=/"):
            self.assertIn(attribute, [part.strip() for part in cookie.split(";")])

    def test_the_host_must_be_the_studio(self):
        port = self.studio.port
        for host, status in [(f"127.0.0.1:{port}", 200), (f"localhost:{port}", 200), (f"LocalHost:{port}", 200),
                             (f"evil.example:{port}", 403), (f"127.0.0.1:{port + 1}", 403), ("127.0.0.1", 403),
                             (f"127.0.0.1.evil.example:{port}", 403), (f"localhost.:{port}", 403), (False, 403)]:
            with self.subTest(host=host):
                self.assertEqual(self.studio.get("/api/info", host=host)[0], status)

    def test_every_answer_has_the_policy_and_no_cors(self):
        # As a browser asks, from another site: the answers are neither shared with it nor compressed.
        origin = {"Origin": "http://evil.example", "Accept-Encoding": "gzip, deflate, br"}
        for path, options, status in [("/", {}, 200), ("/api/info", {}, 200), ("/api/picture.png", {}, 200),
                                      ("/nothing", {}, 404), ("/", {"token": False}, 403)]:
            with self.subTest(path=path, status=status):
                got, headers, _ = self.studio.get(path, headers=origin, **options)
                self.assertEqual(got, status)
                self.assertEqual(headers["Content-Security-Policy"], CSP)
                self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
                self.assertEqual(headers["Cache-Control"], "no-store")
                self.assertFalse([key for key in headers if key.lower().startswith("access-control-")])
                self.assertIsNone(headers["Content-Encoding"])

    def test_no_path_leads_out_of_the_page(self):
        # A file beside the screen file, and one far away: no spelling of a path reaches either.
        with open(os.path.join(self.folder, "secret.txt"), "w") as secret:
            secret.write("SECRET")
        absolute = self.studio.path
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2Fsecret.txt", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
                     "/../../../../../../etc/passwd", "//etc/passwd", "/api/../../secret.txt", "/api/info/../../x",
                     "/page/index.html", "/studio/page/index.html", "/./index.html/", "/index.html%00.js",
                     absolute, "/" + os.path.basename(absolute), "/edit.s2d", "/secret.txt",
                     "/api/%2e%2e/%2e%2e/etc/passwd", "/api/", "/api/info.json",
                     f"http://127.0.0.1:{self.studio.port}/../secret.txt", "file:///etc/passwd"]:
            with self.subTest(path=path):
                status, _, body = self.studio.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"SECRET", body)
                self.assertNotIn(b"root:", body)
                self.assertNotIn(b"SEGA SATURN", body)

    def test_a_body_over_64_mb_is_refused(self):
        # Told by its length: the answer comes before a byte of the body is sent.
        with socket.create_connection(("127.0.0.1", self.studio.port)) as raw:
            raw.sendall((f"POST /api/import?token={self.studio.token} HTTP/1.1\r\n"
                         f"Host: 127.0.0.1:{self.studio.port}\r\nContent-Length: {MAX_BODY + 1}\r\n\r\n").encode())
            self.assertTrue(raw.makefile("rb").readline().startswith(b"HTTP/1.1 413 "))
        # Asked before the body is sent: refused at once, never asked for (as for a missing token).
        for token, status in [(self.studio.token, b"413"), ("wrong", b"403")]:
            with socket.create_connection(("127.0.0.1", self.studio.port)) as raw:
                raw.sendall((f"POST /api/import?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{self.studio.port}\r\n"
                             f"Content-Length: {MAX_BODY + 1}\r\nExpect: 100-continue\r\n\r\n").encode())
                self.assertTrue(raw.makefile("rb").readline().startswith(b"HTTP/1.1 " + status + b" "))
        # Sent in chunks: counted as it comes.
        with socket.create_connection(("127.0.0.1", self.studio.port)) as raw:
            raw.sendall((f"POST /api/import?token={self.studio.token} HTTP/1.1\r\n"
                         f"Host: 127.0.0.1:{self.studio.port}\r\nTransfer-Encoding: chunked\r\n\r\n").encode())
            chunk = b"%x\r\n" % (1 << 20) + b"\0" * (1 << 20) + b"\r\n"
            try:
                for _ in range(65):
                    raw.sendall(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the studio stopped reading, as it should
            self.assertTrue(raw.makefile("rb").readline().startswith(b"HTTP/1.1 413 "))
        # 64 MB itself is read (and refused as a picture).
        status, _, body = self.studio.post("/api/import", b"\0" * MAX_BODY)
        self.assertEqual(status, 400)
        self.assertIn("reason", json.loads(body)["problems"][0])


    def test_slow_and_idle_clients_are_let_go(self):
        # One never ends its request's head, one never sends a byte: the studio closes both.
        slow = socket.create_connection(("127.0.0.1", self.studio.port))
        idle = socket.create_connection(("127.0.0.1", self.studio.port))
        slow.sendall(f"GET /api/info?token={self.studio.token} HTTP/1.1\r\nHost: 127.0.0.1:".encode())
        for connection in (slow, idle):
            with connection:
                said = connection.makefile("rb").read()  # up to the studio's close
                self.assertTrue(said == b"" or said.startswith(b"HTTP/1.1 4"), said[:40])


class Api(StudioTestCase):
    def test_answers_are_the_commands_outputs(self):
        path = self.studio.path
        gray = run("convert", "-f", "gray", "-o", "-", path).stdout
        expected = {
            "/api/info": (run("info", "--json", path).stdout, "application/json"),
            "/api/tiles": (run("info", "--tiles", path).stdout, "application/x-ndjson"),
            "/api/picture.png": (run("convert", "-o", "-", path).stdout, "image/png"),
            "/api/sheet.png": (run("tiles", path, "-o", "-").stdout, "image/png"),
            "/api/indices": (gray[-512 * 512:], "application/octet-stream"),
        }
        for url, (content, content_type) in expected.items():
            with self.subTest(url=url):
                status, headers, body = self.studio.get(url)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], content_type)
                self.assertEqual(body, content)
        status, _, body = self.studio.get("/api/palette")
        self.assertEqual(status, 200)
        png_palette = Image.open(io.BytesIO(expected["/api/picture.png"][0])).getpalette()
        self.assertEqual(json.loads(body), [png_palette[i:i + 3] for i in range(0, 768, 3)])

    def test_the_page_is_served_from_the_binary(self):
        status, headers, body = self.studio.get("/")
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
        self.assertIn(b"<html", body)
        self.assertEqual(self.studio.get("/index.html")[2], body)

    def edits_of_every_kind(self):
        """(query, body, import's options before the body's file) for each kind of edit, each made
        from what the commands export of the studio's file."""
        path = self.studio.path
        sheet = Image.open(io.BytesIO(run("tiles", path, "-o", "-").stdout))
        sheet.putpixel((9, 2), 5)
        sheet_png = io.BytesIO()
        sheet.save(sheet_png, format="PNG")
        rows = [line.split(",") for line in run("map", path, "-o", "-").stdout.decode().splitlines()]
        rows[0][0], rows[0][1] = rows[0][1], rows[0][0]
        rows[10][20] = "0x12"
        colors = run("palette", path, "--format", "hex", "-o", "-").stdout.decode().splitlines()
        colors[3] = "f80008"
        return [
            ("?allocate=1", self.edited_picture([((3, 5), 7), ((100, 200), 42), ((511, 511), 1)]), []),
            ("?kind=picture&allocate=1&nearest=1", self.edited_picture([((64, 64), 9)]), ["--nearest"]),
            ("?kind=tiles", sheet_png.getvalue(), ["--tiles"]),
            ("?kind=map", ("\n".join(",".join(row) for row in rows) + "\n").encode(), ["--map"]),
            ("?kind=palette", ("\n".join(colors) + "\n").encode(), ["--palette-file"]),
        ]

    def test_a_save_is_the_command_lines_import(self):
        for query, body, options in self.edits_of_every_kind():
            with self.subTest(query=query):
                given = os.path.join(self.folder, "given")
                with open(given, "wb") as out:
                    out.write(body)
                by_command = os.path.join(self.folder, "by-command.s2d")
                shutil.copyfile(self.studio.path, by_command)
                allocate = ["--allocate"] if "allocate=1" in query else []
                summary = run("import", *allocate, "--json", "--in-place", *options, given, by_command).stdout

                status, headers, answer = self.studio.post("/api/import" + query, body)
                self.assertEqual(status, 200, answer)
                self.assertEqual(headers["Content-Type"], "application/json")
                self.assertEqual(json.loads(answer), json.loads(summary))
                self.assertTrue(json.loads(answer)["written"])
                with open(self.studio.path, "rb") as saved, open(by_command, "rb") as imported:
                    self.assertEqual(saved.read(), imported.read())
                # What is read now is what was saved.
                self.assertEqual(self.studio.get("/api/picture.png")[2], run("convert", "-o", "-", by_command).stdout)

    def test_a_refusal_leaves_the_file_untouched(self):
        before = os.stat(self.studio.path)
        with open(self.studio.path, "rb") as file:
            content = file.read()
        edited = self.edited_picture([((0, 0), 200), ((8, 8), 201)])
        picture = os.path.join(self.folder, "refused.png")
        with open(picture, "wb") as out:
            out.write(edited)
        command = run("import", "--in-place", picture, shutil.copy(self.studio.path, self.folder + "/copy.s2d"),
                      check=False)
        self.assertEqual(command.returncode, 1)
        lines = command.stderr.decode().splitlines()

        status, _, body = self.studio.post("/api/import", edited)
        self.assertEqual(status, 409, body)
        answer = json.loads(body)
        self.assertTrue(answer["refused"])
        prefix = f"s2draw: {picture}: "
        self.assertEqual([problem["reason"] for problem in answer["problems"]],
                         [line[len(prefix):] for line in lines])
        after = os.stat(self.studio.path)
        with open(self.studio.path, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))

    def test_a_file_changed_on_disk_is_not_overwritten(self):
        edited = self.edited_picture([((3, 5), 7)])
        self.assertEqual(self.studio.get("/api/info")[0], 200)
        # Another program writes the file: the same bytes, another time.
        stat = os.stat(self.studio.path)
        os.utime(self.studio.path, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1000))
        changed = os.stat(self.studio.path)
        status, _, body = self.studio.post("/api/import?allocate=1", edited)
        self.assertEqual(status, 409, body)
        answer = json.loads(body)
        self.assertIs(answer["changed"], True)
        self.assertTrue(answer["reason"])
        self.assertEqual(os.stat(self.studio.path).st_mtime_ns, changed.st_mtime_ns)
        # Read again, the file may be saved.
        self.assertEqual(self.studio.get("/api/indices")[0], 200)
        self.assertEqual(self.studio.post("/api/import?allocate=1", edited)[0], 200)

    def test_a_save_waits_for_the_lock_and_then_sees_the_change(self):
        # Another run holds the file's lock and replaces the file, as import --in-place does: the
        # studio's save waits for it, then finds the file changed and writes nothing.
        edited = self.edited_picture([((3, 5), 7)])
        self.assertEqual(self.studio.get("/api/info")[0], 200)
        with open(self.studio.path, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            answers = []
            save = threading.Thread(target=lambda: answers.append(self.studio.post("/api/import?allocate=1", edited)))
            save.start()
            replacement = self.studio.path + ".new"
            with open(self.studio.path, "rb") as old, open(replacement, "wb") as new:
                new.write(old.read())
            os.replace(replacement, self.studio.path)
            fcntl.flock(held, fcntl.LOCK_UN)
        save.join()
        status, _, body = answers[0]
        self.assertEqual(status, 409, body)
        self.assertIs(json.loads(body)["changed"], True)
        with open(self.studio.path, "rb") as now, open(os.path.join(SAMPLES, "demo.s2d"), "rb") as original:
            self.assertEqual(now.read(), original.read())

    def test_bodies_and_queries_that_cannot_be_read(self):
        for path, body in [("/api/import", b"not a picture"), ("/api/import", b""),
                           ("/api/import?kind=sound", self.edited_picture([])),
                           ("/api/import?allocate=yes", self.edited_picture([]))]:
            with self.subTest(path=path, body=body[:16]):
                status, headers, answer = self.studio.post(path, body)
                self.assertEqual(status, 400)
                self.assertEqual(headers["Content-Type"], "application/json")
                self.assertTrue(json.loads(answer)["problems"][0]["reason"])


class Parts(StudioTestCase):
    """kind=edit: one request of several parts, applied as one plan, as import applies a picture
    and --map together."""

    def post_parts(self, query, parts):
        headers, body = multipart(parts)
        return self.studio.post("/api/import?kind=edit" + query, body, headers=headers)

    def map_csv(self, tile, word):
        rows = [line.split(",") for line in run("map", self.studio.path, "-o", "-").stdout.decode().splitlines()]
        rows[tile[1]][tile[0]] = word
        return ("\n".join(",".join(row) for row in rows) + "\n").encode()

    def by_command(self, parts, options):
        """import's run of the same parts on a copy: (its result, the copy's bytes, what it says)."""
        given = {}
        for name, data in parts:
            given[name] = os.path.join(self.folder, name)
            with open(given[name], "wb") as out:
                out.write(data)
        copy = shutil.copyfile(self.studio.path, os.path.join(self.folder, "by-command.s2d"))
        result = run("import", "--json", "--in-place", *options, "--map", given["map"], given["picture"], copy,
                     check=False)
        with open(copy, "rb") as file:
            return result, file.read(), given["picture"]

    def test_a_refused_part_leaves_the_file_untouched(self):
        with open(self.studio.path, "rb") as file:
            content = file.read()
        before = os.stat(self.studio.path)
        map_csv = self.map_csv((20, 10), "0x12")
        # The map alone is an edit that import takes.
        map_file = os.path.join(self.folder, "alone.csv")
        with open(map_file, "wb") as out:
            out.write(map_csv)
        self.assertEqual(run("import", "--dry-run", "--map", map_file, self.studio.path).returncode, 0)
        parts = [("map", map_csv), ("picture", self.edited_picture([((0, 0), 200), ((8, 8), 201)]))]
        command, _, picture = self.by_command(parts, [])
        self.assertEqual(command.returncode, 1)
        prefix = f"s2draw: {picture}: "
        lines = command.stderr.decode().splitlines()
        self.assertTrue(lines and all(line.startswith(prefix) for line in lines), lines)

        status, headers, body = self.post_parts("", parts)
        self.assertEqual(status, 409, body)
        self.assertEqual(headers["Content-Type"], "application/json")
        answer = json.loads(body)
        self.assertIs(answer["refused"], True)
        self.assertEqual([problem["reason"] for problem in answer["problems"]], [line[len(prefix):] for line in lines])
        self.assertEqual({problem["part"] for problem in answer["problems"]}, {"picture"})
        after = os.stat(self.studio.path)
        with open(self.studio.path, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))

    def test_parts_taken_together_are_the_command_lines_import(self):
        parts = [("picture", self.edited_picture([((3, 5), 7), ((100, 200), 42)])),
                 ("map", self.map_csv((20, 10), "0x12")),
                 ("palette", b"".join(b"%02x%02x%02x\n" % tuple(c) for c in json.loads(self.studio.get("/api/palette")[2])))]
        command, imported, _ = self.by_command(parts, ["--allocate", "--palette-file", os.path.join(self.folder, "palette")])
        self.assertEqual(command.returncode, 0, command.stderr)
        status, _, body = self.post_parts("&allocate=1", parts)
        self.assertEqual(status, 200, body)
        self.assertEqual(json.loads(body), json.loads(command.stdout))
        with open(self.studio.path, "rb") as saved:
            self.assertEqual(saved.read(), imported)

    def test_parts_that_cannot_be_read(self):
        picture = self.edited_picture([])
        for query, parts, reason in [
                ("", [("sound", b"x")], "a part is named picture, tiles, map or palette, not 'sound'"),
                ("", [("picture", picture), ("picture", picture)], "the part picture comes more than once"),
                ("", [("picture", picture), ("tiles", run("tiles", self.studio.path, "-o", "-").stdout)],
                 "the parts picture and tiles are not sent together"),
                ("", [("map", b"1,2\n")], "map: "),
                ("&allocate=2", [("picture", picture)], "allocate and nearest are 1 or 0")]:
            with self.subTest(parts=[name for name, _ in parts], query=query):
                status, _, answer = self.post_parts(query, parts)
                self.assertEqual(status, 400, answer)
                self.assertTrue(json.loads(answer)["problems"][0]["reason"].startswith(reason), answer)
        # Parts go with kind=edit, and kind=edit with parts.
        headers, body = multipart([("picture", picture)])
        self.assertEqual(self.studio.post("/api/import?kind=map", body, headers=headers)[0], 400)
        self.assertEqual(self.studio.post("/api/import?kind=edit", picture)[0], 400)
        with open(self.studio.path, "rb") as now, open(os.path.join(SAMPLES, "demo.s2d"), "rb") as original:
            self.assertEqual(now.read(), original.read())


class Ending(unittest.TestCase):
    def test_a_signal_ends_it_with_status_0(self):
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signal_number), tempfile.TemporaryDirectory() as folder:
                studio = Studio(folder)
                self.assertEqual(studio.get("/api/info")[0], 200)
                self.assertEqual(studio.stop(signal_number), (0, b""))

    def test_a_save_in_progress_is_finished_at_a_signal(self):
        # The save is held on the file's lock, which the test holds; the signal comes while the
        # studio waits for it (as /proc/locks shows): the save must still be made, whole.
        with tempfile.TemporaryDirectory() as folder:
            studio = Studio(folder)
            picture = os.path.join(folder, "edited.png")
            with open(picture, "wb") as out:
                out.write(edited_picture(studio.path, [((3, 5), 7)]))
            by_command = shutil.copy(studio.path, os.path.join(folder, "by-command.s2d"))
            run("import", "-q", "--allocate", "--in-place", picture, by_command)
            with open(studio.path, "rb") as held:
                fcntl.flock(held, fcntl.LOCK_EX)
                answers = []
                with open(picture, "rb") as body:
                    save = threading.Thread(
                        target=lambda: answers.append(studio.post("/api/import?allocate=1", body.read())))
                    save.start()
                wait_for(lambda: waits_for_a_lock(studio.process.pid))
                studio.process.send_signal(signal.SIGTERM)
                fcntl.flock(held, fcntl.LOCK_UN)
            save.join()
            self.assertEqual(answers[0][0], 200, answers[0][2])
            self.assertEqual(studio.process.wait(), 0)
            with open(studio.path, "rb") as saved, open(by_command, "rb") as imported:
                self.assertEqual(saved.read(), imported.read())

    def test_it_listens_on_127_0_0_1_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            studio = Studio(folder)
            # Another loopback address, and a second studio on the same port: neither gets it.
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.2", studio.port)).close()
            second = run("studio", "--port", str(studio.port), studio.path, check=False)
            self.assertEqual((second.returncode, second.stdout), (1, b""))
            self.assertIn(f"127.0.0.1:{studio.port}".encode(), second.stderr)
            self.assertEqual(studio.stop(), (0, b""))

    def test_what_cannot_be_served_is_refused_at_start(self):
        with tempfile.TemporaryDirectory() as folder:
            not_screen = os.path.join(folder, "text.s2d")
            with open(not_screen, "w") as out:
                out.write("hello")
            for args, status in [([not_screen], 1), ([os.path.join(folder, "missing.s2d")], 1), ([folder], 1),
                                 ([os.path.join(SAMPLES, "demo.s2d"), "--port", "70000"], 2), ([], 2)]:
                with self.subTest(args=args):
                    result = run("studio", *args, check=False)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(result.stdout, b"")
                    self.assertTrue(result.stderr.startswith(b"s2draw"), result.stderr)
            # The program alone, without the studio's beside it or where the install puts it.
            alone = shutil.copy(S2DRAW, os.path.join(folder, "s2draw"))
            result = subprocess.run([alone, "studio", os.path.join(SAMPLES, "demo.s2d")], capture_output=True)
            self.assertEqual((result.returncode, result.stdout), (1, b""))
            self.assertEqual(result.stderr, b"s2draw: studio: cannot start s2draw-studio: No such file or directory\n")


if __name__ == "__main__":
    S2DRAW, SAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
