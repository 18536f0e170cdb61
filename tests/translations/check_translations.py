#!/usr/bin/python3
"""Fails when a tr() text of the sources has no finished English translation.

Collects the texts the way scripts/update-translations.sh does, into a
temporary .ts file, and looks each one up in EN.ts. An English translation
must be finished, not empty, and free of Chinese characters.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CHINESE = re.compile('[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]')


def messages(ts_path):
    """(context, source, comment) -> translation element, for every message."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter('context'):
        name = context.findtext('name', default='')
        for message in context.iter('message'):
            key = (name, message.findtext('source', default=''), message.findtext('comment', default=''))
            found[key] = message.find('translation')
    return found


def problem(translation):
    """Why a translation is not usable, or None."""
    if translation is None:
        return 'no translation'
    kind = translation.get('type')
    if kind in ('unfinished', 'vanished', 'obsolete'):
        return kind
    forms = translation.findall('numerusform')
    texts = [form.text or '' for form in forms] if forms else [translation.text or '']
    if any(not text.strip() for text in texts):
        return 'empty'
    if any(CHINESE.search(text) for text in texts):
        return 'still Chinese'
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--update-script', required=True)
    parser.add_argument('--lupdate', required=True)
    parser.add_argument('--english', required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        collected = os.path.join(tmp, 'collected.ts')
        env = dict(os.environ, LUPDATE=args.lupdate)
        subprocess.run([args.update_script, collected], check=True, env=env)
        in_sources = messages(collected)

    if not in_sources:
        print('lupdate found no texts in the sources')
        return 1
    english = messages(args.english)
    failures = []
    for key in sorted(in_sources):
        reason = problem(english.get(key)) if key in english else 'not in EN.ts'
        if reason:
            context, source, comment = key
            failures.append('  [%s] %r%s: %s' % (context, source, ' (%s)' % comment if comment else '', reason))
    if failures:
        print('%d of %d texts lack a usable English translation in %s' % (len(failures), len(in_sources), args.english))
        print('\n'.join(failures))
        print('Run scripts/update-translations.sh and translate them.')
        return 1
    print('all %d texts have an English translation' % len(in_sources))
    return 0


if __name__ == '__main__':
    sys.exit(main())
