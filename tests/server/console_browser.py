#!/usr/bin/env python3
"""The console in real headless Chromium: log in, find a player, grant gems and see the game's next
user record carry them, start a contest and see it on the contest page, log out. Starts its own
idlerig-devserver on an ephemeral loopback port with a fresh database and saves a screenshot of
each page into the screenshot folder.

    console_browser.py IDLERIG_DEVSERVER SCREENSHOT_FOLDER

Exits 77 (skipped) only when Chromium, its driver or Selenium is missing."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SKIP = 77
OPERATOR = "ada"
PASSWORD = "a long console password"


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


def wait_for(condition, what, seconds=30):
    """Polls `condition` until it holds. A page that is being replaced (a form just submitted) makes
    the element read a moment ago stale: that counts as not yet, and the next poll reads the new
    page."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = condition()
        except Exception as error:  # Selenium's stale element, raised mid-navigation
            if type(error).__name__ != "StaleElementReferenceException":
                raise
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Server:
    def __init__(self, program, folder):
        self.program = program
        self.database = os.path.join(folder, "devserver.sqlite3")
        self.env = dict(os.environ, IDLERIG_DATA_DIR=folder)
        self.log = open(os.path.join(folder, "server.log"), "w+")
        self.process = subprocess.Popen(
            [program, "--db", self.database, "--host", "127.0.0.1", "--port", "0"],
            stdout=self.log, stderr=subprocess.STDOUT, env=self.env)

        def port():
            self.log.seek(0)
            found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", self.log.read())
            if self.process.poll() is not None:
                raise AssertionError("the server ended: " + self.output())
            return found and int(found.group(1))
        self.port = wait_for(port, "the server to listen")
        self.base = "http://127.0.0.1:%d" % self.port

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def admin(self, *args, env=None):
        return subprocess.run([self.program, "--db", self.database, "admin", *args], env=env or self.env,
                              capture_output=True, text=True, timeout=60)

    def call(self, method, path, fields=None, token=None):
        data = urllib.parse.urlencode(fields or {}).encode() if method == "POST" else None
        request = urllib.request.Request(self.base + path, data=data, method=method)
        if token:
            request.add_header("Authorization", "Bearer " + token)
        with urllib.request.urlopen(request, timeout=30) as reply:
            return json.load(reply)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def client_credentials(program):
    share = os.path.join(os.path.dirname(program), "share", "idlerig")
    with open(os.path.join(share, "devserver", "devserver.json")) as file:
        game = json.load(file)["game_config"]
    with open(os.path.normpath(os.path.join(share, "devserver", game["path"]))) as file:
        environment = json.load(file)["environments"][game["environment"]]
    return environment["client_id"], environment["client_secret"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, shots = os.path.abspath(sys.argv[1]), sys.argv[2]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_program = shutil.which("chromedriver") or (
        "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
    if not chromium or not driver_program:
        skip("chromium or chromium-driver is not installed (scripts/setup installs them)")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
    except ImportError:
        skip("python3-selenium is not installed (scripts/setup installs it)")

    os.makedirs(shots, exist_ok=True)
    for old in os.listdir(shots):
        if old.endswith(".png"):
            os.remove(os.path.join(shots, old))
    folder = tempfile.mkdtemp(prefix="idlerig-console-browser-")
    server = Server(program, folder)
    browser = None
    try:
        # The operator, with the password in the environment (never in the arguments).
        added = server.admin("operator-add", OPERATOR, env=dict(server.env, IDLERIG_OPERATOR_PASSWORD=PASSWORD))
        assert added.returncode == 0, added.stdout + added.stderr

        # A player of the game: a social sign-in, then a reinstall (a second sign-in on the same device).
        client_id, client_secret = client_credentials(program)
        sign_in = {"device_uuid": "browser-test-device", "client_id": client_id, "client_secret": client_secret,
                   "platform": "android", "social_id": "g-42", "username": "Ada Miner"}
        server.call("POST", "/api/v2/users/sign_in", sign_in)
        token = server.call("POST", "/api/v2/users/sign_in", sign_in)["access_token"]
        before = server.call("GET", "/api/v2/users/me", token=token)["user"]
        player_id = before["id"]

        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         "--window-size=1280,1000", "--user-data-dir=" + os.path.join(folder, "chromium")):
            options.add_argument(argument)
        browser = webdriver.Chrome(service=Service(driver_program), options=options)
        browser.set_page_load_timeout(60)
        shot_number = [0]

        def shot(name):
            shot_number[0] += 1
            path = os.path.join(shots, "%02d-%s.png" % (shot_number[0], name))
            browser.save_screenshot(path)
            print("screenshot " + path)

        def text():
            return browser.find_element(By.TAG_NAME, "body").text

        def submit(form_selector, **fields):
            form = browser.find_element(By.CSS_SELECTOR, form_selector)
            for name, value in fields.items():
                field = form.find_element(By.NAME, name)
                field.clear()
                field.send_keys(value)
            confirm = form.find_elements(By.NAME, "confirm")
            if confirm:
                confirm[0].click()
            form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

        # A console page without a session is the login page.
        browser.get(server.base + "/admin/players")
        wait_for(lambda: browser.find_elements(By.ID, "login"), "the login page")
        shot("login")
        browser.find_element(By.ID, "name").send_keys(OPERATOR)
        browser.find_element(By.ID, "password").send_keys(PASSWORD)
        browser.find_element(By.ID, "login").click()
        wait_for(lambda: "players today" in text(), "the overview")
        assert "HttpOnly" not in browser.execute_script("return document.cookie"), "cookie visible to scripts"
        assert "idlerig_console" not in browser.execute_script("return document.cookie")
        shot("overview")

        # Find the player.
        browser.find_element(By.LINK_TEXT, "Players").click()
        wait_for(lambda: browser.find_elements(By.ID, "q"), "the players page")
        browser.find_element(By.ID, "q").send_keys("ada miner")
        browser.find_element(By.CSS_SELECTOR, "form.search button").click()
        wait_for(lambda: browser.find_elements(By.LINK_TEXT, "Ada Miner"), "the search result")
        shot("players")
        browser.find_element(By.LINK_TEXT, "Ada Miner").click()
        wait_for(lambda: browser.find_elements(By.ID, "player-gems"), "the player's page")
        assert browser.find_element(By.ID, "player-gems").text == str(before["points"])
        shot("player")

        # Grant gems: the game's next user record carries them.
        submit('form[action$="/grant-gems"]', amount="500")
        expected = str(before["points"] + 500)
        wait_for(lambda: browser.find_elements(By.ID, "player-gems") and
                 browser.find_element(By.ID, "player-gems").text == expected, "the granted gems on the page")
        shot("player-granted")
        after = server.call("GET", "/api/v2/users/me", token=token)["user"]
        assert after["points"] == before["points"] + 500, after
        assert "grant-gems" in text() and OPERATOR in text(), "no audit entry on the player's page"

        # Start a contest: it is on the contest page, and the game sees it.
        browser.find_element(By.LINK_TEXT, "Contests").click()
        wait_for(lambda: browser.find_elements(By.CSS_SELECTOR, 'form[action="/admin/contests/start"]'),
                 "the contests page")
        shot("contests-before")
        submit('form[action="/admin/contests/start"]', duration_hours="3")
        wait_for(lambda: browser.find_elements(By.ID, "contest-status"), "the new contest's page")
        assert browser.find_element(By.ID, "contest-status").text.startswith("active"), text()
        shot("contest")
        browser.find_element(By.LINK_TEXT, "Contests").click()
        wait_for(lambda: browser.find_elements(By.ID, "contests"), "the contest list")
        assert "active" in browser.find_element(By.ID, "contests").text
        shot("contests")
        contest = server.call("GET", "/api/v2/users/me", token=token)["current_event"]
        assert contest and contest.get("status") == "active", contest

        browser.find_element(By.LINK_TEXT, "House ad and store").click()
        wait_for(lambda: "Gem packs" in text(), "the store page")
        shot("store")
        browser.find_element(By.LINK_TEXT, "Audit log").click()
        wait_for(lambda: "contest-start" in text(), "the audit log")
        shot("audit")

        # Log out: the console asks for a login again.
        browser.find_element(By.ID, "logout").click()
        wait_for(lambda: browser.find_elements(By.ID, "login"), "the login page after logging out")
        browser.get(server.base + "/admin")
        wait_for(lambda: browser.find_elements(By.ID, "login"), "the login page for a console page")
        shot("logged-out")
        print("console browser test passed; screenshots in " + os.path.abspath(shots))
    finally:
        if browser:
            browser.quit()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
