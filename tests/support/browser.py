"""A headless Chromium driven over WebDriver: plain HTTP to chromedriver, so that no client
library is needed. For the checks that load a page in a real browser."""
import contextlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request


def find():
    """chromium and chromedriver, or None when either is missing."""
    chromium, driver = shutil.which("chromium"), shutil.which("chromedriver")
    return (chromium, driver) if chromium and driver else None


@contextlib.contextmanager
def session(prefix):
    """A browser and a scratch folder (named from `prefix`) for one check, both gone after it.
    Exits 77, skipped, where chromium or chromedriver is missing."""
    found = find()
    if not found:
        print("SKIP: chromium and chromedriver are needed (scripts/install-deps.sh test)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        browser = Browser(*found, os.path.join(work, "profile"))
        try:
            yield browser, work
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


class Browser:
    def __init__(self, chromium, driver, profile):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen([driver, "--port=%d" % self.port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                self.call("GET", "/status")
                break
            except OSError:
                time.sleep(0.1)
        flags = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1200,900", "--user-data-dir=" + profile]
        capabilities = {"browserName": "chrome",
                        "goog:chromeOptions": {"binary": chromium, "args": flags},
                        "goog:loggingPrefs": {"browser": "ALL", "performance": "ALL"}}
        session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self.session = "/session/" + session["sessionId"]

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=60) as response:
            return json.load(response)["value"]

    def open(self, url):
        self.call("POST", self.session + "/url", {"url": url})

    def run(self, script, *args):
        return self.call("POST", self.session + "/execute/sync",
                         {"script": script, "args": list(args)})

    def element(self, selector):
        found = self.call("POST", self.session + "/element",
                          {"using": "css selector", "value": selector})
        return next(iter(found.values()))

    def click(self, selector):
        self.call("POST", self.session + "/element/%s/click" % self.element(selector), {})

    def hover(self, selector):
        """Moves the mouse to the middle of the element."""
        origin = {"element-6066-11e4-a52e-4f735466cecf": self.element(selector)}
        self.call("POST", self.session + "/actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "duration": 0, "origin": origin, "x": 0,
                         "y": 0}]}]})

    def log(self, kind):
        return self.call("POST", self.session + "/se/log", {"type": kind})

    def requests(self, url):
        """The page's own loads, and anything at all that leaves the machine (the browser's start
        page loads chrome:// resources of its own meanwhile)."""
        found = []
        for entry in self.log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                params = message["params"]
                if (params.get("documentURL") == url
                        or not params["request"]["url"].startswith(("chrome:", "data:"))):
                    found.append(params["request"]["url"])
        return found

    def close(self):
        try:
            self.call("DELETE", self.session)
        finally:
            self.process.terminate()
            self.process.wait()
