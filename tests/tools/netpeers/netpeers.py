#!/usr/bin/python3
"""Peers of the mail tests: a real SMTP server (aiosmtpd) and scripted SMTP servers, all on
127.0.0.1 with free ports, started around one test command and stopped when it ends.

  netpeers.py [--expect-mails N] [--expect-text TEXT]... [--expect-exit N]
              [--expect-output TEXT]... -- COMMAND ARGS...

Without --expect-exit the command must succeed (exit code 0); the other options add checks
of what the real server received and of what the command printed. An --expect-text TEXT may
contain the escapes \\r, \\n and \\\\.

The command learns the ports from the environment (OXLAN_NET_SMTP, OXLAN_NET_<MODE>) and from
"{smtp}" / "{MODE}" placeholders in its arguments; "{dir}" is the record folder as a Wine path.
The record folder (OXLAN_NET_DIR) receives, for mail N accepted by the real server,
mail-N.eml (the DATA bytes after dot removal) and mail-N.env (envelope sender and receivers),
and for every connection of a scripted server <mode>-N.txt (the lines the client sent).
"""
import argparse
import asyncio
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

try:
    from aiosmtpd.smtp import SMTP
except ImportError:
    sys.exit("netpeers: Debian's python3-aiosmtpd is not installed (run with /usr/bin/python3)")

# Every wait of a scripted server is bounded; a test never waits on a peer for longer.
PEER_TIMEOUT = 30
RUN_TIMEOUT = 280


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class RecordingHandler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, "mail-%d" % n)
        with open(base + ".env", "w", newline="") as f:
            # aiosmtpd shows the empty reverse path as "<>".
            sender = "" if envelope.mail_from == "<>" else envelope.mail_from
            f.write("MAIL FROM:<%s>\n" % sender)
            for r in envelope.rcpt_tos:
                f.write("RCPT TO:<%s>\n" % r)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        return "250 Message accepted for delivery"


def unescape(text):
    return text.replace("\\\\", "\0").replace("\\r", "\r").replace("\\n", "\n").replace("\0", "\\")


def start_smtp(folder):
    handler = RecordingHandler(folder)
    loop = asyncio.new_event_loop()
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, hostname="peer.test"), sock=sock))
    threading.Thread(target=loop.run_forever, daemon=True).start()

    def stop():
        loop.call_soon_threadsafe(server.close)
        loop.call_soon_threadsafe(loop.stop)

    return sock.getsockname()[1], handler, stop


# Scripted servers: replies by command verb; an empty reply stays silent.
NORMAL = {
    "GREETING": "220 peer.test scripted ESMTP",
    "EHLO": "250-peer.test\r\n250 8BITMIME",
    "HELO": "250 peer.test",
    "MAIL": "250 OK",
    "RCPT": "250 OK",
    "DATA": "354 End data with <CR><LF>.<CR><LF>",
    ".": "250 OK queued as 1",
    "QUIT": "221 Bye",
    "*": "500 Unknown command",
}
MODES = {
    "ok": {},
    "ehlo500": {"EHLO": "500 Command not recognized", "HELO": "502 Not implemented either"},
    "closeafter": {"close after greeting": True},
    "rcpt550": {"RCPT": "550 No such user here"},
    "data554": {"DATA": "554 Transaction failed"},
    "silent": {key: "" for key in NORMAL},
    "multiline": {
        "GREETING": "220-peer.test scripted\r\n220-second line\r\n220 third line",
        "EHLO": "250-peer.test\r\n250-SIZE 1000000\r\n250 HELP",
        "MAIL": "250-Sender\r\n250 OK",
        ".": "250-Queued\r\n250 OK as 4711",
    },
}


def scripted_connection(conn, mode, folder, number):
    replies = dict(NORMAL, **MODES[mode])
    transcript = []
    conn.settimeout(PEER_TIMEOUT)
    reader = conn.makefile("rb")

    def reply(key):
        text = replies[key]
        if text:
            conn.sendall(text.encode() + b"\r\n")
        return True

    try:
        if not reply("GREETING") or replies.get("close after greeting"):
            return
        in_data = False
        while True:
            line = reader.readline()
            if not line:
                break
            transcript.append(line.decode("latin-1"))
            if in_data:
                if line == b".\r\n":
                    in_data = False
                    reply(".")
                continue
            verb = line.decode("latin-1").strip().split(" ")[0].split(":")[0].upper()
            key = verb if verb in replies else "*"
            if key == "DATA" and replies["DATA"].startswith("354"):
                in_data = True
            reply(key)
            if key == "QUIT":
                break
    except (OSError, socket.timeout):
        pass
    finally:
        with open(os.path.join(folder, "%s-%d.txt" % (mode, number)), "w", newline="") as f:
            f.write("".join(transcript))
        conn.close()


def start_scripted(mode, folder, stopping):
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    sock.settimeout(0.2)

    def serve():
        number = 0
        while not stopping.is_set():
            try:
                conn, _ = sock.accept()
            except socket.timeout:
                continue
            except OSError:
                break
            number += 1
            threading.Thread(target=scripted_connection, args=(conn, mode, folder, number),
                             daemon=True).start()
        sock.close()

    threading.Thread(target=serve, daemon=True).start()
    return sock.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expect-mails", type=int, default=-1)
    parser.add_argument("--expect-text", action="append", default=[])
    parser.add_argument("--expect-exit", type=int, default=0)
    parser.add_argument("--expect-output", action="append", default=[])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")

    folder = tempfile.mkdtemp(prefix="oxlan-netpeers-")
    stopping = threading.Event()
    smtp_port, handler, stop_smtp = start_smtp(folder)
    ports = {"smtp": smtp_port}
    for mode in MODES:
        ports[mode] = start_scripted(mode, folder, stopping)
    env = dict(os.environ, OXLAN_NET_DIR=wine_path(folder))
    for name, port in ports.items():
        env["OXLAN_NET_" + name.upper()] = str(port)
    values = dict(ports, dir=wine_path(folder))
    command = [arg.format(**values) if "{" in arg else arg for arg in command]
    output = ""
    try:
        run = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, timeout=RUN_TIMEOUT,
                             stdout=subprocess.PIPE if args.expect_output else None)
        rc = run.returncode
        if args.expect_output:
            output = run.stdout.decode("latin-1")
            sys.stdout.write(output)
    except subprocess.TimeoutExpired:
        print("netpeers: the command did not end within %d s" % RUN_TIMEOUT)
        rc = 124
    stopping.set()
    stop_smtp()
    if rc == args.expect_exit:
        rc = 0
    elif args.expect_exit != 0:
        print("netpeers: the command ended with %d, expected %d" % (rc, args.expect_exit))
        rc = rc or 1
    for text in args.expect_output:
        if rc == 0 and text not in output:
            print("netpeers: the command did not print %r" % text)
            rc = 1
    if rc == 0 and args.expect_mails >= 0 and handler.count != args.expect_mails:
        print("netpeers: the server received %d mails, expected %d" %
              (handler.count, args.expect_mails))
        rc = 1
    if rc == 0 and args.expect_text:
        received = b"".join(open(os.path.join(folder, "mail-%d.eml" % n), "rb").read()
                            for n in range(1, handler.count + 1)).decode("latin-1")
        for text in args.expect_text:
            text = unescape(text)
            if text not in received:
                print("netpeers: no received mail contains %r" % text)
                rc = 1
    shutil.rmtree(folder, ignore_errors=True)
    return rc


if __name__ == "__main__":
    sys.exit(main())
