#!/usr/bin/env python3
"""Recounts generated real-shaped histories without the project's code and
compares the numbers vibeloom-cli prints for them: each chat's totals, shares,
reactions given and received, months, heatmap, days, streaks, conversation
starts and reply times, and the life analysis's sent messages and contacts.

The recount applies the rules of a real history on its own: system rows
(item_type other than 0), unsent messages (no text, no attributedBody, no
attachment, date_edited or date_retracted set) and Recently Deleted rows are no
messages; only tapbacks 2000-2005 are reactions; dates are integers from 0 to
the end of 2100, seconds up to 1e9 and nanoseconds above; members are display
names. The same history is read as a chat.db, with hostile dates added, and as
a plain and an encrypted backup.

usage: recount_test.py --cli PATH --generate PATH
"""
import argparse
import datetime
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import unicodedata

KINDS = {2000: "Love", 2001: "Like", 2002: "Dislike", 2003: "Haha", 2004: "Emphasize", 2005: "Question"}
EPOCH = 978307200
LAST_DATE = 3155673599000000000
PASSWORD = "pässwörd"
CONTACT_LINE = re.compile(r"  (.+) — (\d+) DMs \+ (\d+) group msgs · .*")


def digits(text):
    return "".join(c for c in text if unicodedata.numeric(c, None) is not None)


def phone_keys(number):
    d = digits(number)
    if not d:
        return []
    return [d] + (["1" + d] if len(d) == 10 else []) + ([d[1:]] if len(d) == 11 and d[0] == "1" else [])


def read_vcard(path):
    names, card = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if line == "BEGIN:VCARD":
            card = {"FN": None, "TEL": [], "EMAIL": []}
        elif line == "END:VCARD":
            for email in card["EMAIL"]:
                names[email.strip().lower()] = card["FN"]
            for number in card["TEL"]:
                for key in phone_keys(number):
                    names[key] = card["FN"]
        elif card is not None:
            key, _, value = line.partition(":")
            field = key.split(";")[0].upper()
            if field == "FN":
                card["FN"] = value
            elif field in card:
                card[field].append(value)
    return names


def display(names, handle):
    handle = handle.strip()
    if handle == "Me":
        return handle
    if "@" in handle:
        return names.get(handle.lower(), handle)
    return next((names[k] for k in phone_keys(handle) if k in names), handle)


def seconds(value):
    if not isinstance(value, int) or value < 0 or value > LAST_DATE:
        return None
    return value / 1e9 if value > 1000000000 else float(value)


def candidates(guid):
    out = []

    def add(s):
        s = s.strip()
        if s and s not in out:
            out.append(s)
    t = guid.strip()
    if not t:
        return out
    add(t)
    for prefix in ("p:", "bp:"):
        if t.startswith(prefix):
            add(t[len(prefix):])
    if "/" in t:
        add(t.rsplit("/", 1)[1])
    for prefix in ("p:", "bp:"):
        if t.startswith(prefix) and "/" in t[len(prefix):]:
            add(t[len(prefix):].rsplit("/", 1)[1])
    return out


def attributed_text(body):
    at = body.find(b"NSString")
    if at < 0:
        return None
    at = body.find(b"+", at) + 1
    size, at = body[at], at + 1
    if size in (0x81, 0x82):
        width = 2 if size == 0x81 else 4
        size, at = int.from_bytes(body[at:at + width], "little"), at + width
    return body[at:at + size].decode("utf-8", "replace")


class History:
    def __init__(self, path, names):
        self.names = names
        self.db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        self.db.text_factory = lambda b: b.decode("utf-8", "replace")
        self.deleted = {r[0] for r in self.db.execute("SELECT message_id FROM chat_recoverable_message_join")}
        self.attached = {r[0] for r in self.db.execute("SELECT message_id FROM message_attachment_join")}

    def counted(self, rowid, text, body, item, edited, retracted):
        if rowid in self.deleted or (item or 0) != 0:
            return False
        unsent = not text and body is None and rowid not in self.attached and bool(edited or retracted)
        return not unsent

    def sender(self, is_from_me, handle):
        return "Me" if is_from_me == 1 else display(self.names, handle if handle is not None else "Unknown")

    def chat(self, chat_id):
        rows = self.db.execute(
            "SELECT m.ROWID, m.guid, m.text, m.attributedBody, m.date, m.is_from_me, h.id,"
            " m.associated_message_guid, m.associated_message_type, m.item_type, m.date_edited,"
            " m.date_retracted FROM message m JOIN chat_message_join cmj ON cmj.message_id = m.ROWID"
            " LEFT JOIN handle h ON h.ROWID = m.handle_id WHERE cmj.chat_id = ?", (chat_id,))
        messages, reactions = [], []
        for rowid, guid, text, body, date, me, handle, target, kind, item, edited, retracted in rows:
            if not self.counted(rowid, text, body, item, edited, retracted):
                continue
            who = self.sender(me, handle)
            if target is None:
                messages.append((rowid, guid, date, who))
            elif kind in KINDS:
                reactions.append((target, KINDS[kind], date, who))
        return stats(messages, reactions) | activity(messages)

    def life(self):
        handles = dict(self.db.execute("SELECT ROWID, id FROM handle"))
        direct = {c for c, n in self.db.execute(
            "SELECT chat_id, COUNT(*) FROM chat_handle_join GROUP BY chat_id") if n == 1}
        chats = {}
        for chat, message in self.db.execute("SELECT chat_id, message_id FROM chat_message_join"):
            chats.setdefault(message, []).append(chat)
        sent, per_handle = 0, {}
        for rowid, text, body, date, me, handle, item, edited, retracted in self.db.execute(
                "SELECT ROWID, text, attributedBody, date, is_from_me, handle_id, item_type, date_edited,"
                " date_retracted FROM message WHERE associated_message_guid IS NULL"):
            if not self.counted(rowid, text, body, item, edited, retracted) or seconds(date) is None:
                continue
            text = text if text is not None else (attributed_text(body) if body else None)
            if not text:
                continue
            if me == 1 and text.strip() not in ("", "\ufffc"):
                sent += 1
            if handle in handles and rowid in chats:
                counts = per_handle.setdefault(handles[handle], [0, 0])
                counts[0] += 1
                counts[1] += any(c in direct for c in chats[rowid])
        people = {}
        for handle, (total, dm) in per_handle.items():
            name = display(self.names, handle)
            if name == handle.strip():
                continue
            person = people.setdefault(name if " " in name else handle, [name, 0, 0])
            person[1] += total
            person[2] += dm
        return sent, {name: (dm, total - dm) for name, total, dm in people.values()}


def stats(messages, reactions):
    per = {}
    for *_, who in messages:
        per[who] = per.get(who, 0) + 1
    total = len(messages)
    share = sorted((n, c, c / total) for n, c in per.items() if c >= 5)
    given = {}
    for _, kind, _, who in reactions:
        given.setdefault(kind, {}).setdefault(who, 0)
        given[kind][who] += 1
    senders = {}
    for _, guid, _, who in sorted(messages, key=lambda m: seconds(m[2]) or -1, reverse=True)[:50000]:
        for c in candidates(guid or ""):
            senders.setdefault(c, who)
    received = {}
    for target, kind, _, _ in sorted(reactions, key=lambda r: seconds(r[2]) or -1, reverse=True)[:50000]:
        found = next((senders[c] for c in candidates(target) if c in senders), None)
        if found is not None:
            received.setdefault(kind, {}).setdefault(found, 0)
            received[kind][found] += 1

    def ranking(counts):
        return {kind: sorted((n, counts.get(kind, {}).get(n, 0), c) for n, c in per.items() if c >= 30)
                for kind in KINDS.values()}
    return {"totalMessages": total, "totalReactions": len(reactions), "share": share,
            "given": ranking(given), "received": ranking(received)}


def longest_run(days):
    best, run, last = 0, 0, None
    for day in sorted(days):
        run = run + 1 if last is not None and (day - last).days == 1 else 1
        best, last = max(best, run), day
    return best


def busiest(days):
    day, count = min(days.items(), key=lambda kv: (-kv[1], kv[0]))
    return [day.isoformat(), count]


def activity(messages):
    dated = sorted((seconds(d) + EPOCH, rowid, who) for rowid, _, d, who in messages if seconds(d) is not None)
    months, heat, days, member_days = {}, [[0] * 24 for _ in range(7)], {}, {}
    starts, replies, previous = {}, {}, None
    for instant, _, who in dated:
        t = datetime.datetime.fromtimestamp(instant, datetime.timezone.utc)
        month = months.setdefault(t.strftime("%Y-%m"), {})
        month[who] = month.get(who, 0) + 1
        heat[t.weekday()][t.hour] += 1
        days[t.date()] = days.get(t.date(), 0) + 1
        mine = member_days.setdefault(who, {})
        mine[t.date()] = mine.get(t.date(), 0) + 1
        if previous is None or instant - previous[0] >= 21600:
            starts[who] = starts.get(who, 0) + 1
        if previous is not None and previous[1] != who and instant - previous[0] <= 43200:
            replies.setdefault(who, []).append(instant - previous[0])
        previous = (instant, who)
    members = {who: [sum(d.values()), starts.get(who, 0),
                     round(statistics.median(replies[who]), 3) if who in replies else None,
                     longest_run(d), busiest(d)] for who, d in member_days.items()}
    chat = [len(dated), len(days), longest_run(days), busiest(days) if days else None]
    return {"months": months, "heatmap": heat, "chat": chat, "members": members}


def printed(stats_json, activity_json):
    """The CLI's numbers in the recount's shapes."""
    s, a = stats_json, activity_json

    def ranking(side):
        return {kind: sorted((r["name"], r["numerator"], r["denominator"]) for r in rows)
                for kind, rows in s[side].items()}

    def day(d):
        return [d["date"], d["messages"]] if d else None
    return {
        "totalMessages": s["totalMessages"], "totalReactions": s["totalReactions"],
        "share": sorted((r["name"], r["messages"], r["share"]) for r in s["messageShare"]),
        "given": ranking("givenRatios"), "received": ranking("receivedRatios"),
        "months": {m["month"]: m["byMember"] for m in a["months"] if m["total"]},
        "heatmap": a["heatmap"],
        "chat": [a["chat"]["messages"], a["chat"]["activeDays"], a["chat"]["longestStreakDays"],
                 day(a["chat"].get("busiestDay"))],
        "members": {m["name"]: [m["messages"], m["conversationsStarted"],
                                None if m.get("medianReplySeconds") is None
                                else round(m["medianReplySeconds"], 3),
                                m["longestStreakDays"], day(m.get("busiestDay"))] for m in a["members"]},
    }


def differences(expected, actual):
    out = []
    for key in expected:
        if key in ("given", "received"):
            for kind, rows in expected[key].items():
                # Only the ten best are printed; which of several equal ratios
                # make the cut is open.
                shown = actual[key].get(kind, [])
                if len(rows) <= 10 and rows != shown or len(rows) > 10 and len(shown) != 10:
                    out.append(f"{key} {kind}: recount {rows}, printed {shown}")
        elif expected[key] != actual[key]:
            out.append(f"{key}: recount {expected[key]}, printed {actual[key]}")
    return out


class Cli:
    def __init__(self, path, source, password=None):
        self.path, self.source, self.password = path, source, password

    def run(self, *args):
        done = subprocess.run([self.path, *self.source, *args], capture_output=True, text=True,
                              input=(self.password + "\n") if self.password else None,
                              env=dict(os.environ, TZ="UTC"), timeout=120)
        if done.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed: {done.stderr.strip()}")
        return done.stdout

    def json(self, *args):
        return json.loads(self.run(*args, "--json"))


def check_source(what, cli, history):
    failures = []
    ids = [c["id"] for c in cli.json("chats", "--all")]
    for chat_id in ids:
        actual = printed(cli.json("stats", str(chat_id)), cli.json("activity", str(chat_id)))
        failures += [f"{what}, chat {chat_id}: {d}" for d in differences(history.chat(chat_id), actual)]
    prompt = cli.run("life-analysis", "--prompt-only")
    sent, people = history.life()
    if f"({sent} messages total," not in prompt:
        failures.append(f"{what}: life analysis does not say {sent} messages total")
    listed = {}
    for line in prompt.splitlines():
        found = CONTACT_LINE.fullmatch(line)
        if found:
            listed.setdefault(found[1], []).append((int(found[2]), int(found[3])))
    for name, counts in listed.items():
        if counts != [people.get(name)]:
            failures.append(f"{what}: contact {name} listed as {counts}, recount {people.get(name)}")
    print(f"{what}: {len(ids)} chats, {len(listed)} contacts compared")
    return failures


def add_hostile_dates(path):
    db = sqlite3.connect(path)
    chat = db.execute("SELECT chat_id FROM chat_message_join GROUP BY chat_id ORDER BY COUNT(*) DESC").fetchone()[0]
    rows = [r[0] for r in db.execute("SELECT message_id FROM chat_message_join WHERE chat_id = ? ORDER BY message_id",
                                     (chat,))]
    values = [-2**63, -9223369968742718400, -9223371349151716800, 2**63 - 1, -1, 0, 1000000000, 1000000001,
              LAST_DATE, LAST_DATE + 1, "2020-01-01", None, 1e300, -0.5, 500000000.5]
    for rowid, value in zip(rows[5::7], values):
        db.execute("UPDATE message SET date = ? WHERE ROWID = ?", (value, rowid))
    db.commit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--generate", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def generate(*options):
            subprocess.run([args.generate, "--messages", "6000", "--seed", "5", *options], check=True,
                           stdout=subprocess.DEVNULL)
        db, cards = os.path.join(folder, "chat.db"), os.path.join(folder, "people.vcf")
        generate("--out", db, "--vcard", cards)
        names = read_vcard(cards)
        failures += check_source("chat.db", Cli(args.cli, ["--db", db, "--contacts", cards]), History(db, names))

        hostile = os.path.join(folder, "hostile.db")
        shutil.copy(db, hostile)
        add_hostile_dates(hostile)
        failures += check_source("hostile dates", Cli(args.cli, ["--db", hostile, "--contacts", cards]),
                                 History(hostile, names))

        # The backups hold the same history and an address book with the same people.
        plain, encrypted = os.path.join(folder, "plain"), os.path.join(folder, "encrypted")
        generate("--backup", plain)
        generate("--backup", encrypted, "--backup-password", PASSWORD, "--backup-rounds", "1000")
        failures += check_source("plain backup", Cli(args.cli, ["--backup", plain]), History(db, names))
        failures += check_source("encrypted backup", Cli(args.cli, ["--backup", encrypted], PASSWORD),
                                 History(db, names))
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
