#!/usr/bin/python3
"""Parses a stored message with Python's email package (an independent MIME
reader) and prints what the tests check, one "key value..." line each, every
value as hex of its UTF-8 (or raw) bytes, "-" for an empty value.

The message must be sound to pass: it is read with policy.strict, no part and
no header may carry a defect, and every header line (of the message and of
each part) keeps within 78 characters. Otherwise the reason goes to stderr
and the exit code is 2."""
import email
import email.header
import email.policy
import sys


def h(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return data.hex() if data else "-"


MAX_HEADER_LINE = 78


def header_blocks(raw, msg):
    """The raw header block of the message and of every MIME part."""
    blocks = [raw.split(b"\r\n\r\n", 1)[0]]
    for part in msg.walk():
        boundary = part.get_boundary() if part.is_multipart() else None
        if not boundary:
            continue
        delimiter = b"\r\n--" + boundary.encode("ascii") + b"\r\n"
        for chunk in raw.split(delimiter)[1:]:
            blocks.append(chunk.split(b"\r\n\r\n", 1)[0])
    return blocks


def soundness_problems(raw):
    problems = []
    try:
        msg = email.message_from_bytes(raw, policy=email.policy.strict)
        for part in msg.walk():
            problems += ["defect: %r" % d for d in part.defects]
            for name, value in part.items():
                problems += ["defect in %s: %r" % (name, d) for d in getattr(value, "defects", ())]
    except Exception as e:  # policy.strict raises on the first defect
        return ["not parsed strictly: %r" % e]
    for block in header_blocks(raw, msg):
        for line in block.split(b"\r\n"):
            if len(line) > MAX_HEADER_LINE:
                problems.append("header line of %d characters: %r" % (len(line), line))
    return problems


def main():
    raw = open(sys.argv[1], "rb").read()
    problems = soundness_problems(raw)
    if problems:
        sys.stderr.write("mail_parse.py: %s: %s\n" % (sys.argv[1], "; ".join(problems)))
        sys.exit(2)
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
