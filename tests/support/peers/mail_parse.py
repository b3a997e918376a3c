#!/usr/bin/python3
"""Parses a stored message with Python's email package (an independent MIME
reader) and prints what the tests check, one "key value..." line each, every
value as hex of its UTF-8 (or raw) bytes, "-" for an empty value."""
import email
import email.header
import email.policy
import sys


def h(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return data.hex() if data else "-"


def main():
    raw = open(sys.argv[1], "rb").read()
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    out = []
    for a in msg["From"].addresses if msg["From"] else []:
        out.append("from %s %s" % (h(a.display_name), h(a.addr_spec)))
    for a in msg["To"].addresses if msg["To"] else []:
        out.append("to %s %s" % (h(a.display_name), h(a.addr_spec)))
    out.append("subject %s" % h(str(msg["Subject"] or "")))
    raw_subject = email.message_from_bytes(raw, policy=email.policy.compat32).get("Subject", "")
    charsets = sorted({c for _, c in email.header.decode_header(raw_subject) if c})
    out.append("subject_charsets %s" % h(",".join(charsets)))
    out.append("content_type %s" % h(msg.get_content_type()))
    body = msg.get_body(preferencelist=("plain",))
    if body is not None:
        out.append("body %s" % h(body.get_content()))
        out.append("body_charset %s" % h(body.get_content_charset() or ""))
    for part in msg.iter_attachments():
        out.append("attachment %s %s" % (h(part.get_filename() or ""),
                                         h(part.get_payload(decode=True) or b"")))
    print("\n".join(out))


if __name__ == "__main__":
    main()
