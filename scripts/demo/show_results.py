#!/usr/bin/python3
"""Lists what the demo's SMTP and FTP servers received.

Usage: show_results.py MAIL_DIR FTP_DIR
"""
import email
import email.header
import email.policy
import os
import sys
import zipfile


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value or "")))


def show_mail(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(".eml"))
    print("E-mail (%s): %d message(s)" % (folder, len(names)))
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            message = email.message_from_binary_file(f, policy=email.policy.compat32)
        attachments = [decoded(part.get_filename()) for part in message.walk()
                       if part.get_filename()]
        print("  %s  to %s" % (name, decoded(message["To"])))
        print("      subject: %s" % decoded(message["Subject"]))
        print("      attachments: %s" % (", ".join(attachments) or "none"))


def show_ftp(folder):
    names = sorted(os.listdir(folder))
    print("FTP (%s): %d file(s)" % (folder, len(names)))
    for name in names:
        path = os.path.join(folder, name)
        line = "  %s  %d bytes" % (name, os.path.getsize(path))
        if zipfile.is_zipfile(path):
            with zipfile.ZipFile(path) as archive:
                line += "  [" + ", ".join(archive.namelist()) + "]"
        print(line)


if __name__ == "__main__":
    show_mail(sys.argv[1])
    show_ftp(sys.argv[2])
