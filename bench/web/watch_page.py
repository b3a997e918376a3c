#!/usr/bin/python3
"""Logs in to the dashboard in a headless Chromium, opens a page and leaves
it open (its script refreshes it) until SIGTERM; writes READY once the page
shows. Usage: watch_page.py URL USER PASSWORD PATH READY"""
import signal
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    url, user, password, path, ready = sys.argv[1:6]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,900"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    try:
        driver.get(url + "/login")
        driver.find_element(By.NAME, "user").send_keys(user)
        driver.find_element(By.NAME, "password").send_keys(password)
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        for _ in range(300):
            if driver.get_cookie("zz_session"):
                break
            time.sleep(0.1)
        driver.get(url + path)
        driver.find_element(By.ID, "live")
        open(ready, "w").close()
        while not stop:
            time.sleep(0.2)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
