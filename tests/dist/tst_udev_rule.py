#!/usr/bin/python3
"""Checks packaging/60-htz710.rules without a running udev.

Debian 12's udev (252) has no `udevadm verify`, and `udevadm test` needs a
running udevd and the real device, which a build machine or container lacks.
So the rule file is parsed here the way udev(7) describes it (comma-separated
KEY{attr}OP"value" pairs, known keys, match operators on match keys and
assignment operators on assignment keys), and its match keys are evaluated
against the device chain the instrument presents: the tty node, its USB
interface and the USB device that carries idVendor and idProduct. The rule
must give that tty the uaccess tag and ID_MM_DEVICE_IGNORE=1, and must leave
other USB serial devices alone, and the instrument's own raw USB device and
interface nodes too (uaccess there would hand the user the raw USB device).

Usage: tst_udev_rule.py RULES_FILE [unittest options]
"""
import fnmatch
import os
import re
import sys
import unittest

RULES_FILE = None

MATCH_OPS = {'==', '!='}
ASSIGN_OPS = {'=', '+=', '-=', ':='}
# key -> (takes {attr}, allowed operators), from udev(7) of systemd 252
KEYS = {
    'ACTION': (False, MATCH_OPS),
    'DEVPATH': (False, MATCH_OPS),
    'KERNEL': (False, MATCH_OPS),
    'KERNELS': (False, MATCH_OPS),
    'SUBSYSTEM': (False, MATCH_OPS),
    'SUBSYSTEMS': (False, MATCH_OPS),
    'DRIVER': (False, MATCH_OPS),
    'DRIVERS': (False, MATCH_OPS),
    'ATTRS': (True, MATCH_OPS),
    'TAGS': (False, MATCH_OPS),
    'CONST': (True, MATCH_OPS),
    'TEST': (None, MATCH_OPS),
    'PROGRAM': (False, MATCH_OPS),
    'RESULT': (False, MATCH_OPS),
    'NAME': (False, MATCH_OPS | ASSIGN_OPS),
    'SYMLINK': (False, MATCH_OPS | ASSIGN_OPS),
    'TAG': (False, MATCH_OPS | ASSIGN_OPS),
    'ATTR': (True, MATCH_OPS | ASSIGN_OPS),
    'SYSCTL': (True, MATCH_OPS | ASSIGN_OPS),
    'ENV': (True, MATCH_OPS | ASSIGN_OPS),
    'OWNER': (False, ASSIGN_OPS),
    'GROUP': (False, ASSIGN_OPS),
    'MODE': (False, ASSIGN_OPS),
    'SECLABEL': (True, ASSIGN_OPS),
    'RUN': (None, ASSIGN_OPS),
    'IMPORT': (True, ASSIGN_OPS),
    'OPTIONS': (False, ASSIGN_OPS),
    'LABEL': (False, ASSIGN_OPS),
    'GOTO': (False, ASSIGN_OPS),
}
PAIR = re.compile(r'\s*([A-Z]+)(?:\{([^{}"]+)\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"]*)"\s*')


class RuleError(Exception):
    pass


def parse_rule(line):
    """[(key, attr, op, value)] of one rule line; raises RuleError."""
    pairs = []
    rest = line
    while True:
        match = PAIR.match(rest)
        if not match:
            raise RuleError('not a KEY OP "value" pair: %r' % rest.strip())
        key, attr, op, value = match.groups()
        if key not in KEYS:
            raise RuleError('unknown key %s' % key)
        takes_attr, ops = KEYS[key]
        if takes_attr is True and attr is None:
            raise RuleError('%s needs {attribute}' % key)
        if takes_attr is False and attr is not None:
            raise RuleError('%s takes no {attribute}' % key)
        if op not in ops:
            raise RuleError('%s cannot take %s' % (key, op))
        pairs.append((key, attr, op, value))
        rest = rest[match.end():]
        if not rest:
            return pairs
        if not rest.startswith(','):
            raise RuleError('pairs must be separated by commas: %r' % rest.strip())
        rest = rest[1:]


def parse_rules(text):
    """Rule lines of a rules file (comments, blank lines and continuations handled)."""
    rules = []
    for line in text.replace('\\\n', '').splitlines():
        if line.strip() and not line.lstrip().startswith('#'):
            rules.append(parse_rule(line))
    return rules


def value_matches(pattern, actual):
    if actual is None:
        return False
    return any(fnmatch.fnmatchcase(actual, alternative) for alternative in pattern.split('|'))


def compare(op, pattern, actual):
    found = value_matches(pattern, actual)
    return found if op == '==' else not found


# The instrument's port as udev sees it: the device itself first, then its parents.
def device_chain(vendor, product):
    return [
        {'SUBSYSTEM': 'tty', 'KERNEL': 'ttyACM0', 'DRIVER': None, 'attrs': {'dev': '166:0'}},
        {'SUBSYSTEM': 'usb', 'KERNEL': '1-2:1.0', 'DRIVER': 'cdc_acm',
         'attrs': {'bInterfaceClass': '02', 'bInterfaceNumber': '00'}},
        {'SUBSYSTEM': 'usb', 'KERNEL': '1-2', 'DRIVER': 'usb',
         'attrs': {'idVendor': vendor, 'idProduct': product, 'busnum': '1'}},
    ]


DEVICE_KEYS = {'SUBSYSTEM', 'KERNEL', 'DRIVER', 'ATTR'}
PARENT_KEYS = {'SUBSYSTEMS': 'SUBSYSTEM', 'KERNELS': 'KERNEL', 'DRIVERS': 'DRIVER', 'ATTRS': 'ATTR'}


def field(device, key, attr):
    return device['attrs'].get(attr) if key == 'ATTR' else device[key]


def rule_applies(rule, chain, action='add'):
    """Whether udev would apply the rule's assignments to chain[0]."""
    device_pairs, parent_pairs = [], []
    for key, attr, op, value in rule:
        if op not in MATCH_OPS:
            continue
        if key == 'ACTION':
            if not compare(op, value, action):
                return False
        elif key in DEVICE_KEYS:
            device_pairs.append((key, attr, op, value))
        elif key in PARENT_KEYS:
            parent_pairs.append((PARENT_KEYS[key], attr, op, value))
        elif key in ('ENV', 'TAG', 'TAGS'):
            # A device that has just appeared: no earlier rule set a variable or tag.
            if not compare(op, value, ''):
                return False
        else:
            raise RuleError('cannot evaluate the match key %s here' % key)
    if not all(compare(op, value, field(chain[0], key, attr)) for key, attr, op, value in device_pairs):
        return False
    # All parent keys of a rule must match one and the same device of the chain.
    return not parent_pairs or any(
        all(compare(op, value, field(device, key, attr)) for key, attr, op, value in parent_pairs)
        for device in chain)


def assignments(rules, chain):
    applied = set()
    for rule in rules:
        if rule_applies(rule, chain):
            applied.update((key, attr, op, value) for key, attr, op, value in rule if op in ASSIGN_OPS)
    return applied


UACCESS = ('TAG', None, '+=', 'uaccess')
NO_MODEMMANAGER = ('ENV', 'ID_MM_DEVICE_IGNORE', '=', '1')


def problems(text):
    """What is wrong with a rules file text for the instrument, or an empty list."""
    try:
        rules = parse_rules(text)
        instrument = assignments(rules, device_chain('5656', '1001'))
        # Same product number from another maker, another product of the same maker.
        others = assignments(rules, device_chain('0403', '1001')) | assignments(rules, device_chain('5656', '1002'))
        # The instrument's USB interface and USB device as devices of their own.
        raw = assignments(rules, device_chain('5656', '1001')[1:]) | assignments(rules, device_chain('5656', '1001')[2:])
    except RuleError as error:
        return [str(error)]
    found = []
    if UACCESS not in instrument:
        found.append('the instrument\'s tty does not get TAG+="uaccess"')
    if NO_MODEMMANAGER not in instrument:
        found.append('the instrument\'s tty does not get ENV{ID_MM_DEVICE_IGNORE}="1"')
    if others:
        found.append('other USB serial devices get %s' % sorted(others))
    if raw:
        found.append('the instrument\'s raw USB nodes get %s' % sorted(raw))
    return found


class RulesFileTest(unittest.TestCase):
    def setUp(self):
        with open(RULES_FILE, encoding='utf-8') as f:
            self.text = f.read()

    def test_the_instrument_gets_access_and_modemmanager_keeps_off(self):
        self.assertEqual(problems(self.text), [])

    def test_the_file_runs_before_the_seat_rules(self):
        # uaccess is acted on in 73-seat-late.rules; a later file sets the tag too late.
        name = os.path.basename(RULES_FILE)
        self.assertTrue(name.endswith('.rules'), name)
        self.assertLess(name, '73-seat-late.rules')

    def test_faulty_rules_are_caught(self):
        # Each mistake, made in the shipped rule, must be reported.
        mistakes = [
            ('TAG+="uaccess"', 'TAG=="uaccess"'),            # a match, not an assignment
            ('ENV{ID_MM_DEVICE_IGNORE}="1"', 'ENV{ID_MM_DEVICE_IGNORE}=="1"'),
            ('ENV{ID_MM_DEVICE_IGNORE}="1"', 'ENV{ID_MM_DEVICE_IGNORE}="0"'),
            ('ATTRS{idVendor}=="5656"', 'ATTRS{idVendor}=="0x5656"'),  # sysfs shows bare hex
            ('ATTRS{idProduct}=="1001"', 'ATTRS{idProduct}=="4097"'),  # decimal, as config.ini has it
            ('ATTRS{idVendor}', 'ATTR{idVendor}'),          # the tty itself has no idVendor
            ('SUBSYSTEMS=="usb"', 'SUBSYSTEM=="usb"'),       # would match the USB device, not the tty
            ('ATTRS{idVendor}=="5656"', 'ATRS{idVendor}=="5656"'),
            ('ATTRS{idProduct}=="1001", ', 'ATTRS{idProduct}=="1001" '),  # missing comma
            ('TAG+="uaccess"', 'TAG+=uaccess'),              # unquoted value
            ('ATTRS{idVendor}=="5656", ', ''),               # any maker's product 1001
            ('ATTRS{idProduct}=="1001", ', ''),              # any product of the maker
            ('SUBSYSTEM=="tty", ', ''),                     # the raw USB nodes too
            ('SUBSYSTEM=="tty"', 'SUBSYSTEM=="usb"'),       # the raw USB device instead of the tty
        ]
        for original, faulty in mistakes:
            with self.subTest(faulty=faulty or 'no vendor'):
                self.assertIn(original, self.text)
                self.assertNotEqual(problems(self.text.replace(original, faulty)), [])


if __name__ == '__main__':
    RULES_FILE = sys.argv.pop(1)
    unittest.main()
