#!/usr/bin/python3
"""FTP test peer on 127.0.0.1 (pyftpdlib), started by the test fixtures.

One account (--user/--password, blanks kept) whose home is --root. Prints
"PORT <n>" on stdout once it accepts connections, then serves until SIGTERM.
Every command received is appended to --log as one line, exactly as sent
(PASS included: this is a test server). STOR of a name given with
--refuse-stor is answered with 550 and stores nothing. With --tls explicit
the server offers AUTH TLS (plain logins stay allowed), with --tls implicit
it speaks TLS from the first byte (FTPS); --cert and --key give its
certificate chain and key (PEM). Commands that came inside TLS are also
appended to --tls-log. SIZE answers the stored size plus --size-offset (a
server that reports a damaged upload), or 502 with --no-size (a server
without SIZE).
"""
import argparse
import os
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True, help="home folder of the account")
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True, help="file that receives the command log")
    p.add_argument("--refuse-stor", action="append", default=[],
                   help="file name whose STOR is refused with --refuse-code (repeatable)")
    p.add_argument("--refuse-code", type=int, default=550,
                   help="reply code for a refused STOR (4xx: try again later)")
    p.add_argument("--tls", choices=("none", "explicit", "implicit"), default="none")
    p.add_argument("--cert", default="", help="certificate chain (PEM) for --tls")
    p.add_argument("--key", default="", help="private key (PEM) for --tls")
    p.add_argument("--tls-log", default="", help="file that receives the commands sent inside TLS")
    p.add_argument("--size-offset", type=int, default=0,
                   help="added to every size that SIZE reports")
    p.add_argument("--no-size", action="store_true", help="answer SIZE with 502")
    p.add_argument("--exit-on-stdin-eof", action="store_true",
                   help="exit when stdin closes (the test fixtures hold its other end)")
    return p.parse_args()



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

def main():
    args = parse_args()
    if args.exit_on_stdin_eof:
        exit_when_parent_goes()
    os.makedirs(args.root, exist_ok=True)
    refused = set(args.refuse_stor)

    base = FTPHandler
    if args.tls != "none":
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base = TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # libcurl starts the data connection's handshake as soon as it
            # connects, before STOR; pyftpdlib would take that early data for
            # a dropped connection and close it.
            def readable(self):
                if self._ssl_accepting or self._ssl_want_read:
                    return True
                return super().readable()

    class Handler(base):
        auth_failed_timeout = 0
        banner = "zz-ftp-peer ready."

        def handle(self):
            if args.tls == "implicit":
                # FTPS: the handshake comes first; the greeting waits in the
                # output buffer until it is done.
                self.secure_connection(self.ssl_context)
            super().handle()

        def over_tls(self):
            return bool(getattr(self, "_ssl_established", False))

        def pre_process_command(self, line, cmd, arg):
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")
            if args.tls_log and self.over_tls():
                with open(args.tls_log, "a", encoding="utf-8") as f:
                    f.write(line + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_SIZE(self, path):
            if args.no_size:
                self.respond("502 Command not implemented.")
                return None
            if args.size_offset == 0:
                return super().ftp_SIZE(path)
            try:
                size = self.run_as_current_user(self.fs.getsize, path)
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            self.respond("213 %s" % (size + args.size_offset))
            return None

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file) in refused:
                self.respond("%d Brak prawa zapisu pliku." % args.refuse_code)
                return None
            return super().ftp_STOR(file, mode)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    if args.tls != "none":
        from OpenSSL import SSL
        context = SSL.Context(SSL.TLS_SERVER_METHOD)
        context.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_COMPRESSION)
        context.use_certificate_chain_file(args.cert)
        context.use_privatekey_file(args.key)
        # Clients resume the control connection's TLS session on each data
        # connection; without a session id context OpenSSL drops them.
        context.set_session_id(b"zz-ftp-peer")
        Handler.ssl_context = context
        Handler.dtp_handler = DataHandler
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print("PORT %d" % port, flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    import logging
    logging.basicConfig(level=logging.WARNING)
    main()
