#!/usr/bin/python3
"""Drives the dashboard of a running zavuzada-server in a real headless
Chromium (chromedriver, Selenium) as an operator would, and fails with a
message at the first thing that is not as it should be.

Usage: dashboard_browser.py SETTINGS.json
SETTINGS: url, user, password, throttled_user, failed_job, failed_error,
script_job, other_failed_job, shots (folder for the screenshots, or "").
"""
import json
import sys
import urllib.error
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WRONG = "Nieprawidłowy użytkownik lub hasło"
SLOWED = "Zbyt wiele nieudanych prób logowania"


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # The console's errors are read at the end: a blocked inline script or
    # style (the Content-Security-Policy) shows there.
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # No password manager: its bubbles and checks have nothing to do here.
    options.add_experimental_option("prefs", {"credentials_enable_service": False,
                                              "profile.password_manager_enabled": False})
    options.add_argument("--disable-features=PasswordLeakDetection")
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1280,900", "--lang=pl"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def wait_for(driver, condition, message, seconds=60):
    try:
        return WebDriverWait(driver, seconds, poll_frequency=0.2).until(lambda d: condition())
    except TimeoutException:
        raise AssertionError(message + "\n--- page ---\n" + driver.page_source[:4000])


def click_and_load(driver, element):
    """Clicks a button that submits a form and waits for the next page."""
    # A mark on the old document: gone once the next one has loaded. Asking
    # the old page's elements instead races the navigation (Chromium may answer
    # that the node left the document, not that it is stale).
    driver.execute_script("window.zzBeforeClick = true;")
    element.click()
    WebDriverWait(driver, 30, poll_frequency=0.1, ignored_exceptions=(WebDriverException,)).until(
        lambda d: d.execute_script(
            "return window.zzBeforeClick === undefined && document.readyState === 'complete';"))


def log_in(driver, url, user, password):
    driver.get(url + "/login")
    driver.find_element(By.NAME, "user").send_keys(user)
    driver.find_element(By.NAME, "password").send_keys(password)
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[type=submit]"))
    return driver.find_element(By.TAG_NAME, "body").text


def wrong_passwords_are_refused_and_slowed(driver, s):
    for attempt in range(1, 5):
        text = log_in(driver, s["url"], s["throttled_user"], "złe hasło %d" % attempt)
        check(WRONG in text, "attempt %d: %r" % (attempt, text))
    # The fifth within the minute is not even checked: the right password
    # is refused as well until the minute has passed.
    text = log_in(driver, s["url"], s["throttled_user"], s["password"])
    check(SLOWED in text, "fifth attempt: %r" % text)
    check(driver.get_cookie("zz_session") is None, "a session after refused logins")


def row_of(driver, job):
    boxes = driver.find_elements(By.CSS_SELECTOR, "input[name=id][value='%s']" % job)
    return boxes[0].find_element(By.XPATH, "./ancestor::tr") if boxes else None


def failed_view_shows_the_error_and_symbols_as_text(driver, s):
    driver.get(s["url"] + "/jobs?state=ejsError")
    check(driver.find_element(By.TAG_NAME, "h1").text == "Zadanie niewykonane",
          "caption of the failed view")
    headers = [th.text for th in driver.find_elements(By.CSS_SELECTOR, "table.jobs th")][1:]
    check(headers == ["JOBID", "DOKUMENT", "KON", "DATA", "DATA_GEN", "DATA_SENT", "ERRMSG"],
          "columns: %r" % headers)
    row = row_of(driver, s["failed_job"])
    check(row is not None, "failed job %s not listed" % s["failed_job"])
    check(s["failed_error"] in row.text, "error text missing: %r" % row.text)
    script_row = row_of(driver, s["script_job"])
    check(script_row is not None, "job with <script> not listed")
    cells = script_row.find_elements(By.TAG_NAME, "td")
    check(cells[2].text == "<script>", "DOKUMENT shown as %r" % cells[2].text)
    check("<img src=x onerror=" in cells[-1].text, "ERRMSG shown as %r" % cells[-1].text)
    check(not driver.find_elements(By.CSS_SELECTOR, "main script, main img"),
          "markup from the database became elements")
    # Narrowed by the document symbol (any case), then by the contractor too.
    field = driver.find_element(By.NAME, "dokument")
    field.send_keys("<SCR")
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "form.search button"))
    listed = [box.get_attribute("value") for box in driver.find_elements(By.NAME, "id")]
    check(listed == [s["script_job"]], "search by DOKUMENT listed %r" % listed)
    driver.get(s["url"] + "/jobs?state=ejsError&dokument=%3Cscr&kon=2")
    check(not driver.find_elements(By.NAME, "id"), "search by DOKUMENT and KON=2 listed jobs")


def requeue_from_the_job_page_reaches_sent_without_reload(driver, s):
    driver.get(s["url"] + "/job?id=%s" % s["failed_job"])
    driver.execute_script("window.zzNotReloaded = true;")
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=queue]"))
    question = driver.find_element(By.ID, "question").text
    check(question == "Czy chcesz ponownie zakolejkować to zadanie/zadania?",
          "question: %r" % question)
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=yes]"))
    check("/job?id=%s" % s["failed_job"] in driver.current_url, driver.current_url)
    driver.execute_script("window.zzNotReloaded = true;")
    state = lambda: driver.find_element(By.CSS_SELECTOR, "dd.state").text
    wait_for(driver, lambda: state() == "Dokumenty wysłane",
             "job %s did not reach \"Dokumenty wysłane\"" % s["failed_job"])
    check(driver.execute_script("return window.zzNotReloaded === true;"), "the page was reloaded")
    if s["shots"]:
        driver.save_screenshot(s["shots"] + "/dashboard-job.png")


def resending_a_sent_job_adds_a_record_and_its_copy_downloads(driver, s):
    driver.get(s["url"] + "/job?id=%s" % s["failed_job"])
    rows = lambda: driver.find_elements(By.CSS_SELECTOR, "table.attempts tbody tr")
    before = len(rows())
    check(before == 1, "%d delivery records before the resend" % before)
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=resend]"))
    question = driver.find_element(By.ID, "question").text
    check(question == "Czy chcesz wysłać ponownie zachowaną kopię tego zadania (bez generowania)?",
          "question: %r" % question)
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=yes]"))
    check(len(rows()) == before + 1, "%d records after the resend" % len(rows()))
    newest = [cell.text for cell in rows()[0].find_elements(By.TAG_NAME, "td")]
    check(newest[1] == "resend" and newest[4] == "sent", "newest record: %r" % newest)
    check("250" in newest[6], "server's reply: %r" % newest[6])
    link = rows()[0].find_element(By.CSS_SELECTOR, "a.copy").get_attribute("href")
    request = urllib.request.Request(link)
    request.add_header("Cookie", "zz_session=" + driver.get_cookie("zz_session")["value"])
    with urllib.request.urlopen(request) as reply:
        check(reply.headers["Content-Type"] == "message/rfc822", reply.headers["Content-Type"])
        check(b"message-id:" in reply.read().lower(), "the kept copy is not the mail")


def selection_is_deleted_after_the_question(driver, s):
    driver.get(s["url"] + "/jobs?state=ejsError")
    for job in (s["script_job"], s["other_failed_job"]):
        row_of(driver, job).find_element(By.CSS_SELECTOR, "input[name=id]").click()
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=delete]"))
    question = driver.find_element(By.ID, "question").text
    check(question == "Czy chcesz usunąc to zadanie/zadania?", "question: %r" % question)
    click_and_load(driver, driver.find_element(By.CSS_SELECTOR, "button[value=yes]"))
    check(row_of(driver, s["script_job"]) is None and row_of(driver, s["other_failed_job"]) is None,
          "selected jobs still listed")
    flash = driver.find_element(By.CSS_SELECTOR, ".flash").text
    check("2 z 2" in flash, "outcome: %r" % flash)


def action_without_csrf_token_is_refused(driver, s):
    cookie = driver.get_cookie("zz_session")
    check(cookie is not None, "no session cookie")
    check(cookie.get("httpOnly") and cookie.get("sameSite") == "Strict",
          "cookie attributes: %r" % cookie)
    body = urllib.parse.urlencode({"state": "ejsSent", "action": "delete",
                                   "id": s["failed_job"], "confirmed": "1"}).encode()
    request = urllib.request.Request(s["url"] + "/jobs/action", data=body, method="POST")
    request.add_header("Cookie", "zz_session=" + cookie["value"])
    try:
        urllib.request.urlopen(request)
        raise AssertionError("action without token accepted")
    except urllib.error.HTTPError as refused:
        check(refused.code == 403, "status %d" % refused.code)


def readable_on_a_phone(driver, s):
    driver.set_window_size(390, 844)
    try:
        for path in ("/", "/jobs?state=ejsSent", "/job?id=%s" % s["failed_job"]):
            driver.get(s["url"] + path)
            width = driver.execute_script("return window.innerWidth;")
            check(width <= 400, "the window is %d px wide, not a phone's" % width)
            wide = driver.execute_script(
                "return document.documentElement.scrollWidth - window.innerWidth;")
            check(wide <= 0, "%s is %d px wider than a phone's screen" % (path, wide))
    finally:
        driver.set_window_size(1280, 900)


def overview(driver, s):
    driver.get(s["url"] + "/")
    check(driver.find_element(By.TAG_NAME, "h1").text == "Przegląd", "overview caption")
    sent = driver.find_element(By.CSS_SELECTOR, ".state-ejsSent .count").text
    check(sent == "1", "sent jobs on the overview: %r" % sent)
    facts = driver.find_element(By.CSS_SELECTOR, "dl.facts").text
    check("ten serwer (aktywny)" in facts and "nr %s" % s["failed_job"] in facts,
          "overview facts: %r" % facts)
    if s["shots"]:
        driver.save_screenshot(s["shots"] + "/dashboard-overview.png")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        settings = json.load(f)
    driver = browser()
    try:
        steps = [wrong_passwords_are_refused_and_slowed]
        for step in steps:
            step(driver, settings)
        text = log_in(driver, settings["url"], settings["user"], settings["password"])
        check("Przegląd" in text, "login: %r" % text)
        driver.get_log("browser")  # the refused logins' statuses are expected there
        for step in (failed_view_shows_the_error_and_symbols_as_text,
                     action_without_csrf_token_is_refused,
                     requeue_from_the_job_page_reaches_sent_without_reload,
                     resending_a_sent_job_adds_a_record_and_its_copy_downloads,
                     selection_is_deleted_after_the_question,
                     readable_on_a_phone,
                     overview):
            print("step:", step.__name__, flush=True)
            step(driver, settings)
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        check(not errors, "browser console: %r" % errors)
    finally:
        driver.quit()
    print("dashboard: all steps passed")


if __name__ == "__main__":
    main()
