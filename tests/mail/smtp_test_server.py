#!/usr/bin/python3
"""A real SMTP server for the mail tests: TLS from the first byte on a free
loopback port, AUTH LOGIN required. Prints "PORT <n>" once it listens.

Everything the tests look at goes into the events file, one line each:
CONNECT, CMD <command line>, AUTH-OK, AUTH-FAIL, MAIL <n>. The credentials
that follow AUTH LOGIN are answers to challenges, not commands, and are not
written. Mail n is stored byte for byte (after the server's dot handling) as
mail-<n>.eml in the mail folder.
"""

import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Recorder:
    def __init__(self, events_path, mail_folder):
        self.events_path = events_path
        self.mail_folder = mail_folder
        self.mail_count = 0

    def event(self, text):
        with open(self.events_path, "a", encoding="utf-8") as events:
            events.write(text + "\n")

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        # Some real servers repeat the sender (the user name) in this reply.
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 2.1.0 Sender <%s> ok" % address

    async def handle_DATA(self, server, session, envelope):
        self.mail_count += 1
        path = os.path.join(self.mail_folder, "mail-%d.eml" % self.mail_count)
        with open(path, "wb") as mail:
            mail.write(envelope.content)
        self.event("MAIL %d" % self.mail_count)
        return "250 OK"


class RecordingSmtp(SMTP):
    def __init__(self, recorder, *args, **kwargs):
        super().__init__(recorder, *args, **kwargs)
        self.recorder = recorder
        for name, method in list(self._smtp_methods.items()):
            self._smtp_methods[name] = self._recorded(name, method)

    def _recorded(self, name, method):
        async def call(arg):
            # An AUTH line may carry credentials; only its mechanism is kept.
            shown = arg.split()[0] if name == "AUTH" and arg else arg
            self.recorder.event("CMD " + name + (" " + shown if shown else ""))
            await method(arg)

        return call

    def connection_made(self, transport):
        self.recorder.event("CONNECT")
        super().connection_made(transport)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--events", required=True)
    parser.add_argument("--mails", required=True)
    options = parser.parse_args()

    recorder = Recorder(options.events, options.mails)
    expected = LoginPassword(options.user.encode(), options.password.encode())

    def authenticate(server, session, envelope, mechanism, data):
        accepted = mechanism == "LOGIN" and data == expected
        recorder.event("AUTH-OK" if accepted else "AUTH-FAIL")
        return AuthResult(success=accepted, handled=False)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)

    def make_session():
        # The whole connection is TLS, so AUTH needs no STARTTLS first.
        return RecordingSmtp(recorder, authenticator=authenticate, auth_required=True,
                             auth_require_tls=False, auth_exclude_mechanism=["PLAIN"], hostname="pindor-test")

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(make_session, "127.0.0.1", 0, ssl=context))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    loop.run_forever()


if __name__ == "__main__":
    main()
