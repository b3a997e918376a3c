#!/usr/bin/python3
"""SMTP test peer on 127.0.0.1 (aiosmtpd), started by the test fixtures.

Prints "PORT <n>" on stdout once it accepts connections, then serves until
SIGTERM. Every accepted message is stored in --dir as NNNN.eml (the DATA bytes
exactly as received) with NNNN.env beside it (one "key=value" per line:
mail_from, rcpt_to (repeated), auth_mechanism, auth_user, auth_password,
queue_id). Each message is answered "250 2.0.0 Ok: queued as <queue_id>",
with a queue id of the peer's own making, as a real mail server names it.
Every command seen is appended to --dir/commands.log, one line each; those
that came inside TLS also to --dir/tls.log. With --tls starttls the server
offers STARTTLS, with --tls implicit it speaks TLS from the first byte (SMTPS);
with --tls starttls-broken it offers STARTTLS, accepts it and then answers the
client's handshake with plain text, as a broken TLS set-up does (a later
plain connection is served as usual); --greeting-delay holds the greeting back;
--cert and --key give its certificate chain and key (PEM). The .env file then
also says auth_tls=1 when the login came inside TLS. A slow server: with
--reply-delay each message is answered (and stored) that many seconds after
it arrived; with --hold FILE only once FILE exists. "DATA" is logged when the
message has arrived, before the wait.
"""
import argparse
import asyncio
import os
import secrets
import signal
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True, help="folder for received messages")
    p.add_argument("--auth", default="",
                   help="comma-separated AUTH mechanisms to offer (e.g. LOGIN,PLAIN); empty: no AUTH")
    p.add_argument("--user", default="", help="accepted user name")
    p.add_argument("--password", default="", help="accepted password")
    p.add_argument("--refuse-rcpt", action="append", default=[],
                   help="recipient address answered with --refuse-code (repeatable)")
    p.add_argument("--refuse-code", type=int, default=550,
                   help="reply code for a refused recipient (4xx: try again later)")
    p.add_argument("--port", type=int, default=0, help="port to listen on; 0: a free one")
    p.add_argument("--no-ehlo", action="store_true", help="answer EHLO with 502")
    p.add_argument("--tls", choices=("none", "starttls", "starttls-broken", "implicit"),
                   default="none")
    p.add_argument("--greeting-delay", type=float, default=0,
                   help="seconds before the greeting of each connection")
    p.add_argument("--cert", default="", help="certificate chain (PEM) for --tls")
    p.add_argument("--key", default="", help="private key (PEM) for --tls")
    p.add_argument("--reply-delay", type=float, default=0.0,
                   help="seconds to wait before answering each message")
    p.add_argument("--hold", default="",
                   help="answer messages only once this file exists")
    p.add_argument("--exit-on-stdin-eof", action="store_true",
                   help="exit when stdin closes (the test fixtures hold its other end)")
    return p.parse_args()


class Recorder:
    def __init__(self, args):
        self.args = args
        self.count = 0
        self.log_path = os.path.join(args.dir, "commands.log")

    def log(self, line, server=None):
        with open(self.log_path, "a", encoding="utf-8") as f:
            f.write(line + "\n")
        if server is not None and over_tls(server):
            with open(os.path.join(self.args.dir, "tls.log"), "a", encoding="utf-8") as f:
                f.write(line + "\n")

    # aiosmtpd handler hooks
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.log("EHLO " + hostname, server)
        session.host_name = hostname
        if self.args.no_ehlo:
            return ["502 5.5.1 EHLO not implemented"]
        if not self.args.auth:
            responses = [r for r in responses if not r[4:].startswith("AUTH")]
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        self.log("HELO " + hostname, server)
        session.host_name = hostname
        return "250 " + server.hostname

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.log("MAIL FROM:" + address, server)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.log("RCPT TO:" + address, server)
        if address.lower() in (a.lower() for a in self.args.refuse_rcpt):
            code = self.args.refuse_code
            return "%d %d.1.1 Odbiorca odrzucony: %s" % (code, code // 100, address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.log("DATA", server)
        while self.args.hold and not os.path.exists(self.args.hold):
            await asyncio.sleep(0.02)
        if self.args.reply_delay > 0:
            await asyncio.sleep(self.args.reply_delay)
        self.count += 1
        base = os.path.join(self.args.dir, "%04d" % self.count)
        queue_id = "%04X%s" % (self.count, secrets.token_hex(4).upper())
        lines = ["mail_from=" + (envelope.mail_from or ""), "queue_id=" + queue_id]
        lines += ["rcpt_to=" + r for r in envelope.rcpt_tos]
        auth = getattr(session, "zz_auth", None)
        if auth:
            lines += ["auth_mechanism=" + auth[0], "auth_user=" + auth[1],
                      "auth_password=" + auth[2], "auth_tls=" + ("1" if auth[3] else "0")]
        with open(base + ".env.tmp", "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".env.tmp", base + ".env")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 2.0.0 Ok: queued as " + queue_id

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        user = auth_data.login.decode("utf-8", "replace")
        password = auth_data.password.decode("utf-8", "replace")
        self.log("AUTH %s %s" % (mechanism, user), server)
        ok = user == self.args.user and password == self.args.password
        if ok:
            session.zz_auth = (mechanism, user, password, over_tls(server))
        return AuthResult(success=ok, handled=False)


class PeerSMTP(SMTP):
    """aiosmtpd's server with the faults a test asks for."""

    def __init__(self, *args, broken_tls=False, greeting_delay=0, **kwargs):
        super().__init__(*args, **kwargs)
        self.zz_broken_tls = broken_tls
        self.zz_greeting_delay = greeting_delay
        self.zz_greeted = False

    async def push(self, status):
        if not self.zz_greeted:
            self.zz_greeted = True
            if self.zz_greeting_delay > 0:
                await asyncio.sleep(self.zz_greeting_delay)
        await super().push(status)

    async def smtp_STARTTLS(self, arg):
        if not self.zz_broken_tls:
            return await super().smtp_STARTTLS(arg)
        self.event_handler.log("STARTTLS (broken)")
        await self.push("220 Ready to start TLS")
        # Plain text where the answer to the client's first handshake record
        # should be (sent after it: a client refuses data that comes early).
        await self._reader.read(5)
        self._writer.write(b"This is not TLS at all\r\n")
        await self._writer.drain()
        self.transport.close()


def over_tls(server):
    """True once the connection is inside TLS (STARTTLS done, or SMTPS)."""
    transport = getattr(server, "transport", None)
    return transport is not None and transport.get_extra_info("ssl_object") is not None


def tls_context(args):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    return context


def exit_when_parent_goes():
    """Ends the process once stdin reaches EOF: the test that started it is gone."""
    def watch():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()

async def main():
    args = parse_args()
    if args.exit_on_stdin_eof:
        exit_when_parent_goes()
    os.makedirs(args.dir, exist_ok=True)
    recorder = Recorder(args)
    offered = [m.strip().upper() for m in args.auth.split(",") if m.strip()]
    exclude = [m for m in ("LOGIN", "PLAIN") if m not in offered]
    loop = asyncio.get_running_loop()

    context = tls_context(args) if args.tls in ("starttls", "implicit") else None
    broken = args.tls == "starttls-broken"
    if broken:
        # A context only to make aiosmtpd offer STARTTLS; it is never used.
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)

    def factory():
        return PeerSMTP(recorder, hostname="zz-smtp-peer", auth_require_tls=False,
                        auth_exclude_mechanism=exclude, authenticator=recorder.authenticate,
                        tls_context=context if args.tls in ("starttls", "starttls-broken")
                        else None,
                        loop=loop, broken_tls=broken, greeting_delay=args.greeting_delay)

    server = await loop.create_server(factory, host="127.0.0.1", port=args.port,
                                      reuse_address=True,
                                      ssl=context if args.tls == "implicit" else None)
    port = server.sockets[0].getsockname()[1]
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    loop.add_signal_handler(signal.SIGINT, stop.set_result, None)
    print("PORT %d" % port, flush=True)
    await stop
    server.close()


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.ERROR)  # aiosmtpd's own notices stay out of test output
    # A client that refuses the certificate ends the handshake; not worth a trace.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    asyncio.run(main())
    # Not through the interpreter's finalisation: the stdin watcher may hold
    # stdin's lock in its read, which makes the finalisation abort.
    sys.stdout.flush()
    os._exit(0)
