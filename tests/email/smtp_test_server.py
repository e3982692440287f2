#!/usr/bin/python3
"""A real SMTP server for the e-mail tests (aiosmtpd).

Listens on 127.0.0.1 on a port the system picks and prints "PORT <n>" on
standard output once it accepts connections. Every command it receives and
every message it accepts is written as one JSON object per line to the log
file, flushed at once, so the test can read it while the server runs:

  {"command": "MAIL", "arg": "FROM:<a@b> SIZE=12"}
  {"message": {"from": ..., "to": [...], "content": <base64>, "tls": true,
               "login": "user" or null, "parsed": {...}}}

"parsed" is the message as Python's own e-mail parser reads it: the decoded
headers, the mailboxes of From, To and Cc as [display name, address] pairs,
every leaf part with its type, parameters, file name, transfer encoding and
decoded bytes (Base64), and the defects the parser found.

AUTH is logged with its mechanism only. The server runs until it is killed.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

LOGGED_COMMANDS = ["HELO", "EHLO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "RSET",
                   "NOOP", "QUIT"]


class Log:
    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8")

    def write(self, entry):
        self._file.write(json.dumps(entry) + "\n")
        self._file.flush()


def parse(content):
    message = email.message_from_bytes(content, policy=email.policy.default)
    parts = []
    defects = [str(d) for d in message.defects]
    for part in message.walk():
        defects += [str(d) for d in part.defects]
        if part.is_multipart():
            continue
        parts.append({
            "type": part.get_content_type(),
            "params": {k: str(v) for k, v in part.get_params()[1:]},
            "filename": part.get_filename(),
            "encoding": part.get("Content-Transfer-Encoding"),
            "payload": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
        })
    addresses = {}
    for name in ("From", "To", "Cc"):
        header = message[name]
        if header is None:
            continue
        defects += [str(d) for d in header.defects]
        addresses[name] = [[address.display_name, address.addr_spec]
                           for address in header.addresses]
    return {
        "headers": {name: str(value) for name, value in message.items()},
        "addresses": addresses,
        "parts": parts,
        "defects": defects,
    }


class Handler:
    def __init__(self, options, log):
        self._options = options
        self._log = log

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self._options.reject_rcpt:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        ssl_object = server.transport.get_extra_info("ssl_object")
        self._log.write({"message": {
            "from": envelope.mail_from,
            "to": list(envelope.rcpt_tos),
            "content": base64.b64encode(envelope.original_content).decode("ascii"),
            "tls": ssl_object is not None,
            "login": session.auth_data.login.decode("utf-8")
            if isinstance(session.auth_data, LoginPassword) else None,
            "parsed": parse(envelope.original_content),
        }})
        if self._options.data_delay > 0:
            await asyncio.sleep(self._options.data_delay)
        return "250 2.0.0 Message accepted for delivery"


class LoggingSMTP(SMTP):
    def __init__(self, *args, options, log, **kwargs):
        super().__init__(*args, **kwargs)
        self._options = options
        self._log = log

    async def push(self, status):
        # "no AUTH offered": the capability line is left out of the EHLO reply.
        if self._options.auth == "none" and status.startswith("250-AUTH"):
            return
        await super().push(status)

    def connection_lost(self, error):
        self._log.write({"event": "closed"})
        super().connection_lost(error)


def logged_command(name):
    async def method(self, arg):
        shown = arg
        if name == "AUTH":
            shown = (arg or "").split(" ")[0]
        self._log.write({"command": name, "arg": shown})
        if self._options.close_on == name:
            self.transport.abort()
            return None
        return await getattr(SMTP, "smtp_" + name)(self, arg)
    method.__name__ = "smtp_" + name
    return method


for _name in LOGGED_COMMANDS:
    setattr(LoggingSMTP, "smtp_" + _name, logged_command(_name))


class ClosingProtocol(asyncio.Protocol):
    """Accepts a connection and drops it before any greeting."""

    def connection_made(self, transport):
        transport.abort()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--mode", choices=["plain", "starttls", "require-starttls", "implicit"],
                        default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--auth", choices=["none", "both", "plain", "login"], default="none")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--reject-rcpt", action="append", default=[])
    parser.add_argument("--close-on", default="")
    parser.add_argument("--data-delay", type=float, default=0.0)
    # A careless server that takes a login over a connection in clear.
    parser.add_argument("--auth-in-clear", action="store_true")
    options = parser.parse_args()

    log = Log(options.log)
    context = None
    if options.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(options.cert, options.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8") == options.user
              and auth_data.password.decode("utf-8") == options.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    excluded = []
    if options.auth == "plain":
        excluded = ["LOGIN"]
    elif options.auth == "login":
        excluded = ["PLAIN"]

    def factory():
        if options.close_on == "greeting":
            return ClosingProtocol()
        return LoggingSMTP(
            Handler(options, log),
            options=options,
            log=log,
            hostname="mail.test",
            tls_context=context if options.mode in ("starttls", "require-starttls") else None,
            require_starttls=options.mode == "require-starttls",
            # With TLS from the start the connection is already encrypted.
            auth_require_tls=options.mode != "implicit" and not options.auth_in_clear,
            authenticator=authenticator,
            auth_exclude_mechanism=excluded,
        )

    async def serve():
        server = await asyncio.get_running_loop().create_server(
            factory, "127.0.0.1", 0, ssl=context if options.mode == "implicit" else None)
        port = server.sockets[0].getsockname()[1]
        sys.stdout.write("PORT %d\n" % port)
        sys.stdout.flush()
        async with server:
            await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
