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
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import Select, WebDriverWait


def start_server(dd):
    """tessaro-dd serve on a free loopback port; returns the process and the page's URL."""
    proc = subprocess.Popen([dd, "serve", "--device", "sim", "--listen", "127.0.0.1:0"],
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
        self.wait.until(lambda d: d.find_element(By.ID, "dialog").get_attribute("data-ended") == "aborted")
        self.click("#dialog button.close")
        self.page("CALIBRATION")

        # Abort it once at its first prompt.
        self.click('button[data-method="automatic_4mA"]')
        self.step("select")
        self.click("#dialog button.abort")
        self.wait.until(lambda d: d.find_element(By.ID, "dialog").get_attribute("data-ended") == "aborted")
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
        Walk(driver, url, args.images).run()
        print("browser walk passed")
    finally:
        if driver:
            driver.quit()
        proc.terminate()
        proc.wait(timeout=10)


if __name__ == "__main__":
    main()
