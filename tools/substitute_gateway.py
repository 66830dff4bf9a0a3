#!/usr/bin/env python3
"""A stand-in for the model gateway, for trying the language-model features
without the network or a model account.

It listens on 127.0.0.1 only, checks a request the way the real gateway does
(route, app token, API version, the three-member JSON body) and answers in the
Anthropic Messages API format with a canned reply for the route.

    tools/substitute_gateway.py --port 8787

then point the app at it in ~/.config/vibeloom/vibeloom.conf:

    [gateway]
    endpoint = http://127.0.0.1:8787/messages
    token = <the same 64 lowercase hex characters the gateway expects>

The expected token comes from --token, or else from that same vibeloom.conf.
With --port 0 the system picks a free port; the first line on standard output
names the address either way. Python 3 standard library only.
"""

import argparse
import configparser
import hmac
import json
import os
import re
import sys
import time
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

API_VERSION = "2023-06-01"
TOKEN_PATTERN = re.compile(r"[0-9a-f]{64}")
MAX_REQUEST_BYTES = 4 * 1024 * 1024

CANNED_REPLIES = {
    "personality": (
        "Quick-witted and warm, they keep the chat moving with jokes and well-timed "
        "check-ins. They get excited fast and are usually first to cheer on a friend's news."
    ),
    "life-analysis": (
        "[ARCHETYPE]\nThe Loyal Instigator\n\n"
        "[PERSONALITY]\nThey text the way they talk: fast, funny and a little chaotic. "
        "Plans start with them, and so do most of the inside jokes. Under the noise is "
        "someone who notices when a friend goes quiet.\n\n"
        "[TIMELINE]\nThis is a canned answer from the substitute gateway. The real model "
        "writes several paragraphs here, period by period, naming the people who matter.\n\n"
        "[FORESIGHT]\nThe same small circle keeps showing up, and the tone has been warming. "
        "Expect more plans made on short notice, and more of them kept.\n\n"
        "[PATTERNS]\nDestructive patterns:\n- Going quiet for days when overwhelmed.\n\n"
        "Positive patterns:\n- Checking in on people without being asked."
    ),
}


def settings_token():
    """The token from the user's vibeloom.conf, or None."""
    base = os.environ.get("XDG_CONFIG_HOME", "")
    if not base.startswith("/"):
        base = str(Path.home() / ".config")
    parser = configparser.ConfigParser(interpolation=None)
    try:
        parser.read(Path(base) / "vibeloom" / "vibeloom.conf", encoding="utf-8-sig")
    except (OSError, configparser.Error):
        return None
    token = parser.get("gateway", "token", fallback="").strip()
    if len(token) >= 2 and token[0] == token[-1] == '"':
        token = token[1:-1]
    return token or None


class GatewayHandler(BaseHTTPRequestHandler):
    server_version = "SubstituteGateway/1"

    def log_message(self, fmt, *args):
        # The request line only: headers (and so the app token) are never logged.
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def send_json(self, status, payload):
        body = json.dumps(payload).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def fail(self, status, kind, message):
        self.send_json(status, {"type": "error", "error": {"type": kind, "message": message}})

    def do_GET(self):
        self.fail(405, "invalid_request_error", "use POST")

    def do_POST(self):
        if self.path != "/messages":
            return self.fail(404, "not_found_error", "no such path: %s" % self.path)
        token = self.headers.get("X-App-Token", "")
        if not hmac.compare_digest(token.encode("utf-8", "replace"), self.server.token.encode()):
            return self.fail(401, "authentication_error", "missing or wrong X-App-Token")
        route = self.headers.get("X-Endpoint", "")
        if route not in self.server.replies:
            return self.fail(404, "not_found_error", "unknown route %r" % route)
        if self.headers.get("anthropic-version") != API_VERSION:
            return self.fail(400, "invalid_request_error",
                             "anthropic-version must be %s" % API_VERSION)
        if self.headers.get("Content-Type", "").split(";")[0].strip() != "application/json":
            return self.fail(400, "invalid_request_error", "Content-Type must be application/json")
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            return self.fail(411, "invalid_request_error", "Content-Length required")
        if length < 0 or length > MAX_REQUEST_BYTES:
            return self.fail(413, "request_too_large", "request body too large")
        try:
            request = json.loads(self.rfile.read(length).decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as error:
            return self.fail(400, "invalid_request_error", "body is not JSON: %s" % error)

        problem = request_problem(request)
        if problem:
            return self.fail(400, "invalid_request_error", problem)

        if self.server.delay > 0:
            time.sleep(self.server.delay)
        text = self.server.replies[route]
        prompt = request["messages"][0]["content"]
        self.send_json(200, {
            "id": "msg_substitute_" + uuid.uuid4().hex[:24],
            "type": "message",
            "role": "assistant",
            "model": request["model"],
            "content": [{"type": "text", "text": text}],
            "stop_reason": "end_turn",
            "stop_sequence": None,
            "usage": {"input_tokens": max(1, len(prompt) // 4),
                      "output_tokens": max(1, len(text) // 4)},
        })


def request_problem(request):
    """Why the body is not what the app sends, or None."""
    if not isinstance(request, dict) or set(request) != {"model", "max_tokens", "messages"}:
        return "body must be an object with exactly model, max_tokens and messages"
    if not isinstance(request["model"], str) or not request["model"]:
        return "model must be a non-empty string"
    tokens = request["max_tokens"]
    if isinstance(tokens, bool) or not isinstance(tokens, int) or tokens < 1:
        return "max_tokens must be a positive integer"
    messages = request["messages"]
    if (not isinstance(messages, list) or len(messages) != 1
            or not isinstance(messages[0], dict)
            or set(messages[0]) != {"role", "content"}
            or messages[0]["role"] != "user"
            or not isinstance(messages[0]["content"], str)):
        return "messages must hold one user message whose content is a string"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port", type=int, default=8787,
                        help="port on 127.0.0.1 (0: any free port); default 8787")
    parser.add_argument("--token", help="the app token to expect (default: from vibeloom.conf)")
    parser.add_argument("--replies", type=Path,
                        help="JSON object of route name to reply text, replacing the built-in ones")
    parser.add_argument("--delay", type=float, default=0.0,
                        help="seconds to wait before each answer, to imitate the model")
    args = parser.parse_args()

    token = args.token or settings_token()
    if not token:
        parser.error("no app token: pass --token or set token under [gateway] in vibeloom.conf")
    if not TOKEN_PATTERN.fullmatch(token):
        parser.error("the app token must be 64 lowercase hexadecimal characters")

    replies = dict(CANNED_REPLIES)
    if args.replies:
        loaded = json.loads(args.replies.read_text(encoding="utf-8"))
        if not isinstance(loaded, dict) or not all(isinstance(v, str) for v in loaded.values()):
            parser.error("--replies must be a JSON object of route name to text")
        replies = loaded

    # Loopback only: this gateway has no TLS and answers anyone who has the token.
    server = ThreadingHTTPServer(("127.0.0.1", args.port), GatewayHandler)
    server.daemon_threads = True
    server.token = token
    server.replies = replies
    server.delay = args.delay
    print("Substitute gateway listening on http://127.0.0.1:%d/messages" % server.server_port,
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
