"""The real quorvel-search's --format=json output, read with Python's own JSON parser.

Usage: json_output_test.py QUORVEL_SEARCH VERSION
"""
import json
import subprocess
import sys
import unittest

BINARY = ""
VERSION = ""
SENTENCE = "This sentence contains _____ T's,  ____ N's and ____ vowels."
KEYS = {
    "message": ["type", "text"],
    "solution": ["type", "number", "sentence", "counts"],
    "summary": ["type", "steps", "seconds", "solutions", "stopped", "searched"],
}


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def run(args, stdin=b""):
    done = subprocess.run([BINARY, *args], input=stdin, capture_output=True, timeout=300)
    return done.returncode, done.stdout, done.stderr


def json_lines(stdout):
    """Every line of stdout as a JSON value, the whole output strict UTF-8 with one object a line."""
    text = stdout.decode("utf-8", errors="strict")
    assert text.endswith("\n"), repr(text[-80:])
    objects = [json.loads(line, parse_constant=reject_constant) for line in text[:-1].split("\n")]
    for obj in objects:
        assert isinstance(obj, dict), obj
        assert list(obj) == KEYS[obj["type"]], obj
    return objects


def check_run(objects):
    """Solutions numbered 1, 2, ... with well-typed counts, then one summary that agrees."""
    *body, summary = objects
    assert summary["type"] == "summary", summary
    solutions = [o for o in body if o["type"] == "solution"]
    assert [s["number"] for s in solutions] == list(range(1, len(solutions) + 1))
    for s in solutions:
        assert isinstance(s["sentence"], str)
        for count in s["counts"]:
            assert list(count) == ["counted", "value"], count
            assert count["counted"] in ("vowels", "consonants") or (
                len(count["counted"]) == 1 and "A" <= count["counted"] <= "Z"), count
            assert isinstance(count["value"], int) and 0 <= count["value"] <= 100, count
    assert summary["solutions"] == len(solutions)
    assert isinstance(summary["steps"], (int, float)) and summary["steps"] >= 0
    assert isinstance(summary["seconds"], float) and summary["seconds"] >= 0
    assert isinstance(summary["stopped"], bool) and isinstance(summary["searched"], bool)
    return solutions, summary


class JsonOutput(unittest.TestCase):
    def test_default_template(self):
        status, out, err = run(["--format=json", SENTENCE, ""])
        self.assertEqual(status, 0, err)
        solutions, summary = check_run(json_lines(out))
        self.assertEqual(
            [s["sentence"] for s in solutions],
            ["This sentence contains six T's, eight N's and seventeen vowels. ",
             "This sentence contains five T's, nine N's and eighteen vowels. "])
        self.assertEqual(solutions[0]["counts"], [
            {"counted": "vowels", "value": 17}, {"counted": "T", "value": 6},
            {"counted": "N", "value": 8}])
        self.assertEqual(summary["steps"], 40529)
        self.assertEqual((summary["stopped"], summary["searched"]), (False, True))
        self.assertEqual(err, b"2 solution(s) found\n")

    def test_any_bytes_give_valid_json(self):
        awkward = (b'a\x00b "quoted" back\\slash \x01\x1f\x7f\ttab \xff\xfe \xc3( \xe2\x82 '
                   b'\xed\xa0\x80 \xf4\x90\x80\x80 \xc3\xa9t\xc3\xa9 __ T\'s\r\n\r\n')
        for stdin in (awkward, b"\x00" * 100 + b" __ S's\n", b"\xff" * 5000, b"", b"_" * 3000):
            with self.subTest(stdin=stdin[:40]):
                status, out, err = run(["--format=json"], stdin)
                self.assertIn(status, (0, 1), err)
                solutions, _ = check_run(json_lines(out))
                if stdin is awkward:
                    self.assertTrue(solutions)
                    sentence = solutions[0]["sentence"]
                    for piece in ("a\x00b", '"quoted"', "back\\slash", "\x01\x1f\x7f", "\ufffd",
                                  "\u00e9t\u00e9"):
                        self.assertIn(piece, sentence)

    def test_lines_from_arguments(self):
        status, out, _ = run(["--format=json", "--", '-"q" \\ [__ T\'s, x]', "{}"])
        self.assertEqual(status, 0)
        solutions, _ = check_run(json_lines(out))
        self.assertTrue(solutions[0]["sentence"].startswith('-"q" \\ [ '))

    def test_class_count_message(self):
        status, out, _ = run(["--format=json", "__ vowels " + "a" * 101])
        self.assertEqual(status, 1)
        objects = json_lines(out)
        self.assertEqual(objects[0], {
            "type": "message", "text": "Text has more than 100 vowels, the maximum allowed"})
        _, summary = check_run(objects)
        self.assertEqual((summary["steps"], summary["searched"]), (0, False))

    def test_version_and_usage_error(self):
        self.assertEqual(run(["--version"])[:2], (0, ("quorvel-search " + VERSION + "\n").encode()))
        for args in (["--format=xml"], ["--jobs", "0"], ["--jobs=two"], ["--nope"]):
            with self.subTest(args=args):
                status, out, err = run(args + [SENTENCE])
                self.assertEqual((status, out), (2, b""))
                self.assertIn(b"Try 'quorvel-search --help'.", err)


if __name__ == "__main__":
    BINARY, VERSION = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
