#!/usr/bin/python3
"""The device browser in headless chromium against the simulated transmitter, one browser
session: open the page, walk to CALIBRATION, change the lower range value and see the device
answer, refuse a bad entry before sending, run automatic_4mA through its dialogs and abort it,
switch the language, and save screenshots of the main pages.

    tests/browser/walk.py --dd build/default/tools/tessaro-dd/tessaro-dd [--images docs/images]

Prints the first-page and value-change times it measured; exits non-zero on the first failure.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import Select, WebDriverWait


def start_server(dd, *extra):
    """tessaro-dd serve on a free loopback port; returns the process and the page's URL."""
    proc = subprocess.Popen([dd, "serve", "--device", "sim", "--listen", "127.0.0.1:0", *extra],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = proc.stdout.readline()
    match = re.search(r"open (http://\S+)", line)
    if not match:
        proc.kill()
        sys.exit(f"serve did not start: {line!r}")
    return proc, match.group(1)


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1320,900",
                "--disable-dev-shm-usage", "--hide-scrollbars"):
        options.add_argument(arg)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Walk:
    def __init__(self, driver, url, images):
        self.d = driver
        self.url = url
        self.images = images
        # A page re-rendered between finding an element and reading it is looked at again.
        self.wait = WebDriverWait(driver, 10, poll_frequency=0.02,
                                  ignored_exceptions=[StaleElementReferenceException])

    def api(self, path, body=None):
        """The server's answer to one API request, with the token of the page's URL."""
        base, query = self.url.split("/?", 1)
        token = urllib.parse.parse_qs(query)["token"][0]
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(base + path, data=data, headers={
            "X-Tessaro-Token": token, "Content-Type": "application/json"})
        with urllib.request.urlopen(request) as answer:
            return json.loads(answer.read())

    def value(self, name):
        return self.api(f"/api/values?read=1&names={name}")["values"][name]["value"]

    def go(self, menu):
        """Opens a menu page by its address (also menus the navigation does not list)."""
        self.d.execute_script("location.hash = arguments[0]", "#menu/" + menu)
        self.page(menu)

    def ended(self):
        self.wait.until(lambda d: d.find_element(By.ID, "dialog").get_attribute("data-ended"))
        return self.d.find_element(By.ID, "dialog").get_attribute("data-ended")

    def answer_until_value(self):
        """Answers the running method's prompts (first choice, OK) until it asks for a value."""
        after = None
        for _ in range(10):
            def shown(d):
                dialog = d.find_element(By.ID, "dialog")
                step_id = dialog.get_attribute("data-step-id")
                return step_id and step_id != after and (dialog.get_attribute("data-step"), step_id)
            kind, after = self.wait.until(shown)
            if kind == "value":
                return after
            self.click("#dialog .step button.ok")
        raise AssertionError("the method never asked for a value")

    def shot(self, name):
        if self.images:
            os.makedirs(self.images, exist_ok=True)
            self.d.save_screenshot(os.path.join(self.images, name))

    def css(self, selector):
        return self.wait.until(ec.presence_of_element_located((By.CSS_SELECTOR, selector)))

    def click(self, selector):
        """Finds and clicks in one step, again if the page re-rendered the element meanwhile."""
        def clicked(d):
            d.find_element(By.CSS_SELECTOR, selector).click()
            return True
        self.css(selector)
        self.wait.until(clicked)

    def page(self, name):
        self.wait.until(lambda d: d.find_element(By.TAG_NAME, "body").get_attribute("data-page") == name)

    def nav(self, menu):
        self.click(f'#nav a[data-menu="{menu}"]')
        self.page(menu)

    def step(self, kind, after=None):
        """Waits for the dialog to show a step of `kind` other than step `after`; its id."""
        def shown(d):
            dialog = d.find_element(By.ID, "dialog")
            step_id = dialog.get_attribute("data-step-id")
            return dialog.get_attribute("data-step") == kind and step_id != after and step_id
        return self.wait.until(shown)

    def run(self):
        self.walk()
        self.entries_explain_themselves()
        self.header_and_status()
        self.method_stays_in_reach()

    def walk(self):
        d = self.d
        d.get(self.url)
        self.page("root_menu")
        cold = d.execute_script("return window.firstPageReady")
        d.refresh()
        self.page("root_menu")
        first = d.execute_script("return window.firstPageReady")
        print(f"first page ready {first:.0f} ms after navigation start (target 300 ms; "
              f"{cold:.0f} ms for the browser's very first page)")
        timing = d.execute_script(
            "const n = performance.getEntriesByType('navigation')[0];"
            "return [n.responseEnd, n.domContentLoadedEventEnd, n.fetchStart, n.requestStart, n.responseStart].concat("
            "performance.getEntriesByType('resource').map(r => r.name.replace(/\\?.*/, '') + ' ' + r.startTime.toFixed(0) + '-' + r.responseEnd.toFixed(0)))")
        print(f"  page asked for at {timing[2]:.0f} ms, request sent {timing[3]:.0f} ms, answer "
              f"{timing[4]:.0f} to {timing[0]:.0f} ms, scripts run {timing[1]:.0f} ms;",
              ", ".join(timing[5:]))
        self.shot("browser-root.png")

        # Walk to CALIBRATION and change the lower range value: the device answers.
        self.nav("CALIBRATION")
        row = 'tr[data-name="lower_range_value"]'
        field = self.css(f"{row} input")
        field.clear()
        field.send_keys("abc")
        self.click(f"{row} button.send")
        self.wait.until(lambda d: "expected a decimal number" in d.find_element(By.CSS_SELECTOR, f"{row} .hint").text)
        field.clear()
        field.send_keys("0.25")
        started = time.monotonic()
        self.click(f"{row} button.send")
        self.wait.until(lambda d: "response 0" in d.find_element(By.CSS_SELECTOR, f"{row} .answer").text)
        shown = (time.monotonic() - started) * 1000
        value = d.find_element(By.CSS_SELECTOR, f"{row} input").get_attribute("value")
        assert value.strip() == "0.2500", value
        print(f"written value and the device's answer visible after {shown:.0f} ms (target 500 ms)")
        self.shot("browser-calibration.png")

        # automatic_4mA through its dialogs: read again, take the pressure as 4 mA, abort.
        self.click('button[data-method="automatic_4mA"]')
        first = self.step("select")
        self.shot("browser-method.png")
        self.click('#dialog input[name=choice][value="1"]')  # read new value
        self.click("#dialog .step button.ok")
        self.step("select", after=first)
        self.click('#dialog input[name=choice][value="0"]')  # set as 4 mA value
        self.click("#dialog .step button.ok")
        self.wait.until(lambda d: any("Command 37" in li.get_attribute("textContent")
                                      for li in d.find_elements(By.CSS_SELECTOR, "#dialog .log li")))
        self.click("#dialog button.abort")
        # The loop ends only by Abort: what it set is said, by label, display format and unit,
        # in a neutral colour.
        assert self.ended() == "stopped"
        assert "bad" not in self.css("#dialog .step p").get_attribute("class")
        label = d.find_element(By.CSS_SELECTOR, f"{row} td.label").get_attribute("textContent")
        unit = d.find_element(By.CSS_SELECTOR, f"{row} td.unit").get_attribute("textContent")
        changed = self.css('#dialog .changed li[data-variable="lower_range_value"]').get_attribute("textContent")
        assert changed.startswith(label + " = ") and changed.endswith(" " + unit), (changed, label, unit)
        assert not re.search(r"\d\.\d{8}", changed), changed
        self.click("#dialog button.close")
        self.page("CALIBRATION")

        # Abort it once at its first prompt.
        self.click('button[data-method="automatic_4mA"]')
        self.step("select")
        self.click("#dialog button.abort")
        assert self.ended() == "aborted"
        assert "bad" in self.css("#dialog .step p").get_attribute("class")
        self.click("#dialog button.close")

        # Another language section.
        Select(self.css("#lang")).select_by_value("de")
        self.wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "main h2").text == "GRUNDABGLEICH")
        Select(self.css("#lang")).select_by_value("en")
        self.wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "main h2").text == "CALIBRATION")

        # Status, trend and data set pages.
        self.click('#nav a[href="#status"]')
        self.wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "section.group"))
        self.shot("browser-status.png")
        self.nav("menuObserveTrend")
        self.wait.until(lambda d: d.execute_script("return document.querySelector('#chart canvas') !== null"))
        time.sleep(3)  # a few seconds of samples for the picture
        note = self.css("#trend-note").text
        assert re.match(r"\d+ samples", note), note
        self.shot("browser-trend.png")
        self.click('#nav a[href="#dataset"]')
        self.click("#upload")
        self.wait.until(lambda d: "values uploaded" in d.find_element(By.ID, "dataset-report").text)
        self.shot("browser-dataset.png")


    def entries_explain_themselves(self):
        """Enter checks an entry as Send does, and the message stays."""
        self.go("CALIBRATION")
        row = 'tr[data-name="pressure_damping"]'
        before = self.value("pressure_damping")
        field = self.css(f"{row} input")
        field.clear()
        field.send_keys("abc" + Keys.ENTER)
        hint = f"{row} .hint"
        self.wait.until(lambda d: "expected a decimal number" in d.find_element(By.CSS_SELECTOR, hint).text)
        time.sleep(0.3)  # nothing clears it afterwards
        assert "expected a decimal number" in self.d.find_element(By.CSS_SELECTOR, hint).text
        assert self.value("pressure_damping") == before
        field = self.css(f"{row} input")
        field.send_keys(Keys.BACKSPACE)
        assert self.d.find_element(By.CSS_SELECTOR, hint).text == "", "typing clears the message"

    def header_and_status(self):
        """The header's tag follows a write; the status chip shows the set bits on a tap."""
        d = self.d
        self.go("USER_INFORMATION")
        row = 'tr[data-name="tag"]'
        for tag in ("PT-101", "TESSARO"):
            field = self.css(f"{row} input")
            field.clear()
            field.send_keys(tag + Keys.ENTER)
            # The row shows the device's answer once the page has been drawn again.
            self.wait.until(lambda d: "command 18, response 0" in d.find_element(By.CSS_SELECTOR, f"{row} .answer").text)
            assert d.find_element(By.ID, "tag").text == tag
        self.wait.until(lambda d: re.match(r"Status: (OK|\d+)$", d.find_element(By.ID, "status-chip").text))
        self.click("#status-chip")
        panel = self.css("#status-panel")

        def same_bits(d):
            # The panel is drawn again with every status read: both read at one moment.
            set_bits = [b["text"] for g in self.api("/api/status")["groups"] for b in g["bits"] if b["set"]]
            shown = d.execute_script(
                "return [...document.querySelectorAll('#status-panel li .bittext')].map(e => e.textContent)")
            return shown == set_bits and (set_bits or d.find_elements(By.CSS_SELECTOR, "#status-panel p.good"))
        self.wait.until(same_bits)
        assert panel.is_displayed()
        self.click("#status-chip")
        self.wait.until(lambda d: not d.find_elements(By.ID, "status-panel"))

    def method_stays_in_reach(self):
        """A running method's dialog comes back after a reload and shows in a second tab."""
        d = self.d
        self.go("menu_Simulation")
        self.click('button[data-method="sim_current"]')
        at = self.answer_until_value()
        field = self.css("#dialog .step input")
        field.clear()
        field.send_keys("12" + Keys.ENTER)
        self.step("value", after=at)
        assert self.value("switch_sim") == 1
        d.refresh()
        waiting = self.step("value")
        assert d.find_element(By.CSS_SELECTOR, "#dialog button.abort").is_displayed()
        first = d.current_window_handle
        d.switch_to.new_window("tab")
        d.get(self.url)
        assert self.step("value") == waiting
        self.click("#dialog button.abort")
        self.ended()
        d.close()
        d.switch_to.window(first)
        self.ended()
        assert self.value("switch_sim") == 0
        self.click("#dialog button.close")

    def method_idle_limit(self):
        """With nobody answering, the method is aborted after the server's limit, and says so."""
        self.d.get(self.url)
        self.go("menu_Simulation")
        self.click('button[data-method="sim_current"]')
        self.answer_until_value()
        self.wait.until(lambda d: "aborted in 0:0" in d.find_element(By.CSS_SELECTOR, "#dialog .idle").text)
        assert self.ended() == "aborted"
        assert "Nobody answered" in self.css("#dialog .step p.bad").text
        assert self.value("switch_sim") == 0
        # A page opened later says so too, until someone closes that end.
        self.d.refresh()
        assert self.ended() == "aborted"
        assert "Nobody answered" in self.css("#dialog .step p.bad").text
        self.click("#dialog button.close")
        self.d.refresh()
        self.page("menu_Simulation")
        time.sleep(1.5)  # a periodic look for a running method has passed
        assert not self.d.find_elements(By.ID, "dialog")

    def layout(self, width, height):
        """Nothing lies right of the viewport; the menu, the dialog and the trend fit."""
        d = self.d
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 1000})
        d.get(self.url)
        self.page("root_menu")

        def check(where):
            outside = d.execute_script("""
                const w = document.documentElement.clientWidth;
                const out = [];
                if (document.documentElement.scrollWidth > w) out.push('document ' + document.documentElement.scrollWidth);
                for (const e of document.querySelectorAll('body *')) {
                  const r = e.getBoundingClientRect();
                  const s = getComputedStyle(e);
                  if (r.width && s.visibility !== 'hidden' && r.right > w + 0.5) out.push(e.tagName + '.' + e.className + '#' + e.id + ' ' + Math.round(r.right));
                }
                return [w, out.slice(0, 5)];""")
            assert outside[0] == width, (width, outside[0])
            assert not outside[1], f"{width} px, {where}: right of the viewport: {outside[1]}"

        def visible(selector):
            def inside(d):
                return d.execute_script("""
                    const e = document.querySelector(arguments[0]);
                    const r = e && e.getBoundingClientRect();
                    return !!r && r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;""", selector)
            try:
                self.wait.until(inside)
            except TimeoutException:
                raise AssertionError(f"{width} px: {selector} is not in view")

        check("root menu")
        narrow = width < 900
        assert d.find_element(By.ID, "menu-toggle").is_displayed() == narrow
        if narrow:
            assert not d.find_element(By.ID, "nav").is_displayed()
            self.click("#menu-toggle")
            visible('#nav a[data-menu="CALIBRATION"]')
        self.nav("CALIBRATION")
        assert d.find_element(By.CSS_SELECTOR, 'tr[data-name="lower_range_value"] input').is_displayed()
        check("CALIBRATION")
        for selector in ("#status-chip", "#lang", 'tr[data-name="lower_range_value"] input'):
            visible(selector)
        if width < 640:
            # Rows stack: the value below its label.
            label, value = (d.find_element(By.CSS_SELECTOR, f'tr[data-name="lower_range_value"] td.{c}').rect
                            for c in ("label", "value"))
            assert value["y"] >= label["y"] + label["height"] - 1, (label, value)
        self.click('button[data-method="automatic_4mA"]')
        self.step("select")
        check("method dialog")
        visible("#dialog .step button.ok")
        visible("#dialog button.abort")
        self.shot(f"browser-method-{width}.png")
        self.click("#dialog button.abort")
        self.ended()
        visible("#dialog button.close")
        self.click("#dialog button.close")
        self.go("menuObserveTrend")
        self.wait.until(lambda d: d.execute_script("return document.querySelector('#chart canvas') !== null"))
        time.sleep(0.5)
        check("trend")
        self.shot(f"browser-trend-{width}.png")
        self.click("#status-chip")
        visible("#status-panel")
        check("status panel")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dd", required=True, help="the tessaro-dd program")
    parser.add_argument("--images", help="folder for the screenshots")
    args = parser.parse_args()
    proc, url = start_server(args.dd)
    driver = None
    try:
        # Without the token the page is refused.
        try:
            urllib.request.urlopen(url.split("?")[0])
            sys.exit("the page opened without the token")
        except urllib.error.HTTPError as e:
            assert e.code == 403, e.code
        driver = browser()
        walk = Walk(driver, url, args.images)
        walk.run()
        for width, height in ((390, 844), (768, 1024), (1280, 800)):
            walk.layout(width, height)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        # A second server that gives up on a silent method after 3 seconds.
        quick, quick_url = start_server(args.dd, "--method-timeout", "3")
        try:
            Walk(driver, quick_url, None).method_idle_limit()
        finally:
            quick.terminate()
            quick.wait(timeout=10)
        print("browser walk passed")
    finally:
        if driver:
            driver.quit()
        proc.terminate()
        proc.wait(timeout=10)


if __name__ == "__main__":
    main()
