#!/usr/bin/python3
"""The studio's server against its goals, by plain HTTP (the browser's part is bench/studio_page.py):

  - load: what the page fetches before it draws the picture (the page, its modules and style,
    /api/info, /api/indices, /api/palette, /api/tiles when served), one request after another on one
    kept-alive connection as a browser's first connection does; goal: well within 300 ms;
  - save: the round trip of POST /api/import of a picture with one pixel changed, against
    `s2draw import --allocate --in-place` of the same picture into a copy of the same file, run in
    turn (save, import, save, import ...) and taken as the median of the turns' ratios; goal: 2 or less.

On the demo file and on a random screen file whose patterns spread over 2 MB (tools/s2dgen). Each
save or import puts in the picture that the file does not hold (two pictures that differ in one
pixel, taken in turn), so that every one writes the file.

    bench/studio_http.py [BUILD_DIR]        RUNS=N (default 21)
"""
import http.client
import io
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image

GOAL_LOAD_MS = 300
GOAL_SAVE_RATIO = 2.0


def start_studio(s2draw, path):
    process = subprocess.Popen([s2draw, "studio", path], stdout=subprocess.PIPE)
    address = urllib.parse.urlsplit(process.stdout.readline().decode().strip())
    token = urllib.parse.parse_qs(address.query)["token"][0]
    return process, address.port, token


def fetch(connection, port, method, path, token, body=None):
    headers = {"Host": f"127.0.0.1:{port}", "Authorization": "Bearer " + token}
    connection.request(method, path, body=body, headers=headers)
    response = connection.getresponse()
    data = response.read()
    return response.status, data


def page_files(connection, port, token):
    """The page's own files, as index.html names them (scripts and styles)."""
    status, html = fetch(connection, port, "GET", "/", token)
    assert status == 200
    files = ["/"]
    for piece in html.decode().split('"'):
        if piece.endswith((".js", ".css")) and "/" not in piece.lstrip("./"):
            files.append("/" + piece.lstrip("./"))
    return files


def one_load(port, token, paths):
    connection = http.client.HTTPConnection("127.0.0.1", port)
    start = time.perf_counter()
    for path in paths:
        status, _ = fetch(connection, port, "GET", path, token)
        assert status == 200, (path, status)
    elapsed = time.perf_counter() - start
    connection.close()
    return elapsed * 1e3


def two_pictures(s2draw, path, folder):
    """The file's picture as PNG and the same with the first pixel changed."""
    png = subprocess.run([s2draw, "convert", "-o", "-", path], stdout=subprocess.PIPE, check=True).stdout
    picture = Image.open(io.BytesIO(png))
    picture.putpixel((0, 0), (picture.getpixel((0, 0)) + 1) % 256)
    edited = io.BytesIO()
    picture.save(edited, format="PNG")
    names = []
    for index, content in enumerate((edited.getvalue(), png)):
        name = os.path.join(folder, f"picture{index}.png")
        with open(name, "wb") as out:
            out.write(content)
        names.append(name)
    return names


def bench_file(s2draw, label, source, folder, runs):
    studio_path = os.path.join(folder, "studio.s2d")
    command_path = os.path.join(folder, "command.s2d")
    shutil.copyfile(source, studio_path)
    shutil.copyfile(source, command_path)
    pictures = two_pictures(s2draw, source, folder)
    bodies = [open(name, "rb").read() for name in pictures]
    process, port, token = start_studio(s2draw, studio_path)
    try:
        connection = http.client.HTTPConnection("127.0.0.1", port)
        paths = page_files(connection, port, token) + ["/api/info", "/api/indices", "/api/palette"]
        if fetch(connection, port, "GET", "/api/tiles", token)[0] == 200:
            paths.append("/api/tiles")
        one_load(port, token, paths)  # warms the caches up, not counted
        loads = [one_load(port, token, paths) for _ in range(runs)]

        saves, imports, ratios = [], [], []
        for turn in range(runs + 1):
            index = turn % 2
            start = time.perf_counter()
            status, answer = fetch(connection, port, "POST", "/api/import?allocate=1", token, bodies[index])
            save = time.perf_counter() - start
            assert status == 200, answer
            start = time.perf_counter()
            subprocess.run([s2draw, "import", "-q", "--allocate", "--in-place", pictures[index], command_path],
                           check=True)
            command = time.perf_counter() - start
            if turn == 0:
                continue  # the first turn warms up
            saves.append(save * 1e3)
            imports.append(command * 1e3)
            ratios.append(save / command)
        with open(studio_path, "rb") as a, open(command_path, "rb") as b:
            assert a.read() == b.read(), "the studio's save and import's differ"
        connection.close()
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait()
    load_ms = statistics.median(loads)
    ratio = statistics.median(ratios)
    print(f"{label:<16} {load_ms:9.2f} {max(loads):9.2f} {statistics.median(saves):9.2f} "
          f"{statistics.median(imports):10.2f} {ratio:7.2f}")
    return load_ms <= GOAL_LOAD_MS and ratio <= GOAL_SAVE_RATIO


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(os.environ.get("RUNS", "21"))
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    subprocess.run(["cmake", "--build", build, "--target", "s2draw", "s2dgen"], stdout=subprocess.DEVNULL, check=True)
    s2draw = os.path.join(build, "s2draw")
    folder = tempfile.mkdtemp(prefix="studio-bench-")
    try:
        random_file = os.path.join(folder, "random.s2d")
        subprocess.run([os.path.join(build, "tools", "s2dgen"), "--random", "20261224", "-o", random_file], check=True)
        print(f"{'file':<16} {'load ms':>9} {'worst':>9} {'save ms':>9} {'import ms':>10} {'ratio':>7}")
        ok = True
        for label, source in [("demo", os.path.join(root, "samples", "demo.s2d")),
                              (f"random {os.path.getsize(random_file) / 1e6:.1f} MB", random_file)]:
            work = os.path.join(folder, label.split()[0])
            os.mkdir(work)
            ok &= bench_file(s2draw, label, source, work, runs)
        print(f"targets: load median {GOAL_LOAD_MS} ms or less (the page's own files and the API answers it "
              f"draws from); save / import median ratio {GOAL_SAVE_RATIO:g} or less; {runs} turns each")
        return 0 if ok else 1
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
