#!/usr/bin/env python3
"""Recounts `vibeloom-cli year --json` from the raw rows of a generated
real-shaped history, without the project's code, and compares every field:
for all time, calendar years and the last twelve months, in a zone with
daylight saving and one far east whose new year comes first, for a chat.db
and for a plain backup of the same history.

Rows are read as the chat recount reads them: no system, unsent or Recently
Deleted rows; tapbacks of the six kinds (2000-2005) count as tapbacks, and
emoji and sticker tapbacks and removals count nowhere. People are the other
members of one-to-one chats, one per contact name (an empty handle is
"Unknown"); answers follow the twelve-hour rule over a person's merged chats.
A group's title is the chat list's for the chat it names. Undated rows, a
chat without members, a group titled in control characters and a history
without rows are part of it. Local times come from zoneinfo, grapheme
clusters from ICU itself.

usage: year_recount_test.py --cli PATH --generate PATH
"""
import argparse
import ctypes
import ctypes.util
import datetime
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
from zoneinfo import ZoneInfo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from recount_test import EPOCH, add_hostile_dates, attributed_text, display, read_vcard, seconds  # noqa: E402

ZONES = ["America/New_York", "Pacific/Auckland"]
YEARS = [2016, 2020, 2024, 2025]
REPLY_WINDOW = 43200
NIGHT_END_HOUR = 5
UTC = datetime.timezone.utc


class Graphemes:
    """ICU's extended grapheme clusters and emoji property, through its C API."""

    def __init__(self):
        path = ctypes.util.find_library("icuuc")
        lib = ctypes.CDLL(path)
        version = next(v for v in range(90, 50, -1) if hasattr(lib, f"u_hasBinaryProperty_{v}"))

        def function(name, result, *arguments):
            f = getattr(lib, f"{name}_{version}")
            f.restype, f.argtypes = result, list(arguments)
            return f
        self.open = function("ubrk_open", ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p,
                             ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ctypes.c_int))
        self.next = function("ubrk_next", ctypes.c_int32, ctypes.c_void_p)
        self.close = function("ubrk_close", None, ctypes.c_void_p)
        self.property = function("u_hasBinaryProperty", ctypes.c_byte, ctypes.c_int32, ctypes.c_int)

    def clusters(self, text):
        units = text.encode("utf-16-le")
        buffer = ctypes.create_string_buffer(units, len(units) + 2)
        status = ctypes.c_int(0)
        iterator = self.open(0, b"", buffer, len(units) // 2, ctypes.byref(status))
        if status.value > 0:
            raise RuntimeError("ICU cannot segment")
        out, start = [], 0
        try:
            while (end := self.next(iterator)) != -1:
                out.append(units[2 * start:2 * end].decode("utf-16-le"))
                start = end
        finally:
            self.close(iterator)
        return out

    def is_emoji(self, cluster):
        presentation, regional = 58, 38
        if self.property(ord(cluster[0]), presentation) or "\ufe0f" in cluster:
            return True
        return len(cluster) == 2 and all(self.property(ord(c), regional) for c in cluster)


def local_months(first, last):
    out, (y, m) = [], first
    while (y, m) <= last:
        out.append((y, m))
        y, m = (y, m + 1) if m < 12 else (y + 1, 1)
    return out


def longest_run(days):
    best, run, last = 0, 0, None
    for day in sorted(days):
        run = run + 1 if last is not None and (day - last).days == 1 else 1
        best, last = max(best, run), day
    return best


def effective_text(text, body):
    if text:
        return text
    return attributed_text(body) if body else text


class YearHistory:
    def __init__(self, path, names):
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        db.text_factory = lambda b: b.decode("utf-8", "replace")
        deleted = {r[0] for r in db.execute("SELECT message_id FROM chat_recoverable_message_join")}
        attached = {r[0] for r in db.execute("SELECT message_id FROM message_attachment_join")}
        members = {}
        for chat, handle in db.execute("SELECT chj.chat_id, h.id FROM chat_handle_join chj JOIN handle h"
                                       " ON h.ROWID = chj.handle_id ORDER BY chj.chat_id, chj.handle_id"):
            listed = members.setdefault(chat, [])
            handle = "Unknown" if handle is None else handle
            if handle not in listed:
                listed.append(handle)
        # A chat is one person's (style 45, or one member without a style) or
        # a group's, merged with the other chats of its identifier.
        self.person, self.group = {}, {}
        for chat, identifier, style in db.execute("SELECT ROWID, chat_identifier, style FROM chat"):
            if chat not in members:
                continue
            if style == 45 or (style != 43 and len(members[chat]) == 1):
                handle = members[chat][0]
                self.person[chat] = display(names, handle) if handle.strip() else "Unknown"
            else:
                self.group[chat] = identifier
        self.rows = []
        for row in db.execute(
                "SELECT m.ROWID, m.text, m.attributedBody, m.date, m.is_from_me, cmj.chat_id,"
                " m.associated_message_guid, m.associated_message_type, m.item_type, m.date_edited,"
                " m.date_retracted FROM message m JOIN chat_message_join cmj ON cmj.message_id = m.ROWID"):
            rowid, text, body, date, me, chat, target, kind, item, edited, retracted = row
            unsent = not text and body is None and rowid not in attached and bool(edited or retracted)
            if rowid in deleted or (item or 0) != 0 or unsent or seconds(date) is None:
                continue
            if target is not None and not 2000 <= (kind or 0) <= 2005:
                continue
            self.rows.append((seconds(date) + EPOCH, rowid, me == 1, chat, target is not None,
                              effective_text(text, body) if me == 1 else None))
        self.rows.sort(key=lambda r: (r[0], r[1]))

    def year(self, zone, start, end, titles, graphemes):
        """The year's JSON as the recount expects it; start and end are Unix
        seconds (None for all time)."""
        tz = ZoneInfo(zone)
        totals = dict.fromkeys(["messagesSent", "messagesReceived", "tapbacksGiven", "tapbacksReceived"], 0)
        months, days, heat, night, emoji = {}, {}, [[0] * 24 for _ in range(7)], 0, {}
        people, groups, before = {}, {}, set()
        for instant, rowid, me, chat, tapback, text in self.rows:
            if start is not None and instant < start:
                if me and not tapback and chat in self.person:
                    before.add(self.person[chat])
                continue
            if end is not None and instant >= end:
                continue
            if tapback:
                totals["tapbacksGiven" if me else "tapbacksReceived"] += 1
                continue
            t = datetime.datetime.fromtimestamp(instant, tz)
            totals["messagesSent" if me else "messagesReceived"] += 1
            month = months.setdefault((t.year, t.month), [0, 0])
            month[0 if me else 1] += 1
            days[t.date()] = days.get(t.date(), 0) + 1
            if me:
                heat[t.weekday()][t.hour] += 1
                night += t.hour < NIGHT_END_HOUR
                for cluster in graphemes.clusters(text or ""):
                    if not cluster.isascii() and graphemes.is_emoji(cluster):
                        emoji[cluster] = emoji.get(cluster, 0) + 1
            if chat in self.person:
                p = people.setdefault(self.person[chat], {"sent": 0, "received": 0, "their": [], "your": [],
                                                          "previous": None, "first": None})
                previous = p["previous"]
                if previous is not None and previous[1] != me and instant - previous[0] <= REPLY_WINDOW:
                    p["your" if me else "their"].append(instant - previous[0])
                p["sent" if me else "received"] += 1
                if me and p["first"] is None:
                    p["first"] = (instant, t.date())
                p["previous"] = (instant, me)
            elif chat in self.group:
                g = groups.setdefault(self.group[chat], {"messages": 0, "sent": 0, "byChat": {}})
                g["messages"] += 1
                g["sent"] += me
                g["byChat"][chat] = g["byChat"].get(chat, 0) + 1

        if start is None:
            span = (min(months), max(months)) if months else None
        else:
            first = datetime.datetime.fromtimestamp(start, tz)
            last = datetime.datetime.fromtimestamp(end - 1, tz)
            span = ((first.year, first.month), (last.year, last.month))
        out = {}
        totals["peopleWrittenWith"] = len(people)
        totals["groupChatsActive"] = len(groups)
        totals["activeDays"] = len(days)
        totals["longestStreakDays"] = longest_run(days)
        out["totals"] = totals
        out["months"] = []
        for y, m in local_months(*span) if span else []:
            sent, received = months.get((y, m), [0, 0])
            out["months"].append({"month": f"{y:04d}-{m:02d}", "sent": sent, "received": received})
        out["sentHeatmap"] = heat
        busiest = min(days.items(), key=lambda kv: (-kv[1], kv[0])) if days else None
        out["busiestDay"] = {"date": busiest[0].isoformat(), "messages": busiest[1]} if busiest else None
        out["nightShare"] = night / totals["messagesSent"] if totals["messagesSent"] else None

        def median(values):
            return statistics.median(values) if values else None
        ranked = sorted(people.items(), key=lambda kv: (-(kv[1]["sent"] + kv[1]["received"]), kv[0]))[:10]
        out["people"] = [{"name": name, "sent": p["sent"], "received": p["received"],
                          "medianTheirReplySeconds": median(p["their"]),
                          "medianYourReplySeconds": median(p["your"])} for name, p in ranked]
        listed = []
        for g in groups.values():
            chat = min(g["byChat"].items(), key=lambda kv: (-kv[1], kv[0]))[0]
            listed.append({"chatId": chat, "title": titles.get(chat), "messages": g["messages"],
                           "sent": g["sent"], "yourShare": g["sent"] / g["messages"]})
        listed.sort(key=lambda g: (-g["messages"], g["title"] or "", g["chatId"]))
        out["groupChats"] = listed[:5]
        top = sorted(emoji.items(), key=lambda kv: (-kv[1], kv[0].encode("utf-8")))[:10]
        out["emoji"] = [{"emoji": e, "count": n} for e, n in top]
        first = sorted(((p["first"], name) for name, p in people.items()
                        if p["first"] is not None and name not in before))
        out["firstContacts"] = [{"name": name, "date": when[1].isoformat()} for when, name in first]
        return out


def differences(expected, actual, where=""):
    """Every field that differs, by its path. Doubles are computed as the
    program computes them and printed to the last bit, so they match exactly."""
    if isinstance(expected, dict) and isinstance(actual, dict):
        out = []
        for key in expected.keys() | actual.keys():
            if key not in actual or key not in expected:
                out.append(f"{where}.{key}: recount {expected.get(key, '(none)')!r},"
                           f" printed {actual.get(key, '(none)')!r}")
            else:
                out += differences(expected[key], actual[key], f"{where}.{key}")
        return out
    if isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            return [f"{where}: recount {len(expected)} entries {expected!r}, printed {len(actual)} {actual!r}"]
        return [d for i, (e, a) in enumerate(zip(expected, actual)) for d in differences(e, a, f"{where}[{i}]")]
    if expected == actual and type(expected) is type(actual):
        return []
    if isinstance(expected, float) and type(actual) is int and expected == actual:
        return []  # a whole share or median prints without a point
    return [f"{where}: recount {expected!r}, printed {actual!r}"]


class Cli:
    def __init__(self, path, source):
        self.path, self.source = path, source

    def run(self, zone, *args):
        done = subprocess.run([self.path, *self.source, *args], capture_output=True, text=True,
                              env=dict(os.environ, TZ=zone), timeout=120)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed: {done.stderr.strip()}")
        return json.loads(done.stdout)


def year_start(year, tz):
    return datetime.datetime(year, 1, 1, tzinfo=tz).timestamp()


def twelve_months_before(now, tz):
    local = datetime.datetime.fromtimestamp(now, tz)
    year, month = local.year - 1, local.month
    last_day = (datetime.date(year + month // 12, month % 12 + 1, 1) - datetime.timedelta(days=1)).day
    return local.replace(year=year, day=min(local.day, last_day), fold=0).timestamp()


def iso(instant):
    return datetime.datetime.fromtimestamp(int(instant // 1), UTC).strftime("%Y-%m-%dT%H:%M:%SZ")


def check(what, cli, history, zones, periods, graphemes):
    failures = []
    titles = {c["id"]: c["title"] for c in cli.run("UTC", "chats", "--all", "--json")}
    for zone in zones:
        tz = ZoneInfo(zone)
        for period in periods:
            ran_at = time.time()
            printed = cli.run(zone, "year", *period, "--json")
            label = f"{what}, TZ={zone}, year {' '.join(period) or '(all time)'}"
            if not period:
                start = end = None
            elif period[0] == "--year":
                year = int(period[1])
                start, end = year_start(year, tz), year_start(year + 1, tz)
            else:
                # No clock to pin: take the CLI's "now" if it is the moment it ran.
                end = datetime.datetime.strptime(printed["period"]["to"], "%Y-%m-%dT%H:%M:%SZ") \
                    .replace(tzinfo=UTC).timestamp()
                if not ran_at - 1 <= end <= time.time():
                    failures.append(f"{label}: period ends {printed['period']['to']}, not when it ran")
                start = twelve_months_before(end, tz)
            expected = history.year(zone, start, end, titles, graphemes)
            if period:
                kind = "year" if period[0] == "--year" else "last-12-months"
                expected = {"period": {"kind": kind, "label": printed["period"]["label"] if kind != "year"
                                       else period[1], "from": iso(start), "to": iso(end)}} | expected
            expected["peopleFromGroupChats"] = False
            failures += [f"{label}: {d}" for d in sorted(differences(expected, printed))]
            print(f"{label}: {expected['totals']['messagesSent']} sent, {len(expected['people'])} people,"
                  f" {len(expected['firstContacts'])} first contacts compared")
    return failures


def shifted_to_now(source, target):
    """The same history moved so that it ends a month ago."""
    shutil.copy(source, target)
    db = sqlite3.connect(target)
    last = db.execute("SELECT MAX(CASE WHEN date > 1000000000 THEN date / 1000000000 ELSE date END)"
                      " FROM message WHERE typeof(date) = 'integer'").fetchone()[0]
    offset = int(time.time()) - EPOCH - 30 * 86400 - last
    db.execute("UPDATE message SET date = CASE WHEN date > 1000000000 THEN date + ? * 1000000000"
               " ELSE date + ? END WHERE typeof(date) = 'integer' AND date > 0", (offset, offset))
    db.commit()
    db.close()


def add_hostile_rows(path):
    """Undated rows, a group titled in control characters, an empty handle,
    and chats without members that still hold messages."""
    add_hostile_dates(path)
    db = sqlite3.connect(path)
    group = db.execute("SELECT ROWID FROM chat WHERE style = 43 ORDER BY ROWID LIMIT 1").fetchone()[0]
    db.execute("UPDATE chat SET display_name = ? WHERE ROWID = ?", ("\x1b[31m\x07\x00\n\x08", group))
    db.execute("UPDATE handle SET id = '' WHERE ROWID = (SELECT MIN(handle_id) FROM chat_handle_join"
               " WHERE chat_id IN (SELECT ROWID FROM chat WHERE style = 45))")
    date = 700000000 * 10**9
    for chat, style in ((9001, 43), (9002, 45)):
        db.execute("INSERT INTO chat (ROWID, guid, style, chat_identifier) VALUES (?, ?, ?, ?)",
                   (chat, f"nobody-{chat}", style, f"nobody-{chat}"))
        for me in (1, 0):
            date += 61 * 10**9
            rowid = db.execute("INSERT INTO message (guid, text, date, is_from_me, handle_id, item_type)"
                               " VALUES (?, 'alone \U0001F600', ?, ?, 0, 0)",
                               (f"nobody-{chat}-{me}", date, me)).lastrowid
            db.execute("INSERT INTO chat_message_join (chat_id, message_id) VALUES (?, ?)", (chat, rowid))
    db.commit()
    db.close()


def tables_only(source, target):
    """The history's tables and indexes, without a row."""
    db = sqlite3.connect(target)
    for (sql,) in sqlite3.connect(source).execute(
            "SELECT sql FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL"
            " AND name NOT LIKE 'sqlite_%'"):
        db.execute(sql)
    db.commit()
    db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--generate", required=True)
    args = parser.parse_args()
    graphemes = Graphemes()
    years = [("--year", str(y)) for y in YEARS]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def generate(*options):
            subprocess.run([args.generate, "--messages", "12000", "--chats", "24", "--seed", "36", *options],
                           check=True, stdout=subprocess.DEVNULL)
        db, cards = os.path.join(folder, "chat.db"), os.path.join(folder, "people.vcf")
        generate("--out", db, "--vcard", cards)
        names = read_vcard(cards)
        history = YearHistory(db, names)
        failures += check("chat.db", Cli(args.cli, ["--db", db, "--contacts", cards]), history, ZONES,
                          [()] + years, graphemes)

        hostile = os.path.join(folder, "hostile.db")
        shutil.copy(db, hostile)
        add_hostile_rows(hostile)
        failures += check("hostile rows", Cli(args.cli, ["--db", hostile, "--contacts", cards]),
                          YearHistory(hostile, names), ZONES, [(), ("--year", "2023")], graphemes)

        empty = os.path.join(folder, "empty.db")
        tables_only(db, empty)
        failures += check("empty history", Cli(args.cli, ["--db", empty]), YearHistory(empty, names),
                          ZONES[:1], [(), ("--year", "2024"), ("--last-12-months",)], graphemes)

        recent = os.path.join(folder, "recent.db")
        shifted_to_now(db, recent)
        failures += check("chat.db moved to now", Cli(args.cli, ["--db", recent, "--contacts", cards]),
                          YearHistory(recent, names), ZONES, [("--last-12-months",)], graphemes)

        plain = os.path.join(folder, "plain")
        generate("--backup", plain)
        failures += check("plain backup", Cli(args.cli, ["--backup", plain]), history, ZONES,
                          [()] + years, graphemes)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
