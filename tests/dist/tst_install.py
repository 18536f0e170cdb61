#!/usr/bin/python3
"""`cmake --install` of a finished build gives one working program folder.

Installs into a fresh folder whose name holds a space, a dollar sign and a
percent sign (each needs its own escape in a launcher's Exec line), then
checks the files, the launchers (desktop-file-validate, and Exec, Path and
Icon read back the way a desktop reads them), the default config.ini, that a
second install keeps the config.ini in use, and that the installed programs
start from the folder.

Usage: tst_install.py BUILD_DIR [unittest options]
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = None

PROGRAMS = ['HTZ-710', 'flashtool', 'htz-cli', 'htz-sim']
DATA_FILES = ['EN.qm', 'ZH.qm', 'widgets_zh_cn.qm', 'main.qss', 'widget.qss', 'config.ini',
              'htz710.png', '60-htz710.rules']
# Launcher: its program and the field codes after it (HTZ-710 opens the file it is given).
LAUNCHERS = {'htz-710.desktop': ('HTZ-710', ['%f']), 'flashtool.desktop': ('flashtool', [])}


def install(prefix):
    return subprocess.run(['cmake', '--install', BUILD_DIR, '--prefix', prefix],
                          capture_output=True, text=True)


def desktop_entry(path):
    """Keys of the [Desktop Entry] group, values as written."""
    entry = {}
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()
    assert lines[0] == '[Desktop Entry]', lines[0]
    for line in lines[1:]:
        if line and not line.startswith('#'):
            key, value = line.split('=', 1)
            entry[key] = value
    return entry


def unescape_string(value):
    """The string escapes of the Desktop Entry format: \\s \\n \\t \\r \\\\."""
    out, i = [], 0
    while i < len(value):
        if value[i] == '\\' and i + 1 < len(value):
            out.append({'s': ' ', 'n': '\n', 't': '\t', 'r': '\r', '\\': '\\'}.get(value[i + 1], '\\' + value[i + 1]))
            i += 2
        else:
            out.append(value[i])
            i += 1
    return ''.join(out)


FIELD_CODES = ('%f', '%F', '%u', '%U')


def exec_argument(token, was_quoted):
    """One argument of Exec: a field code (%f) standing alone and unquoted is kept
    as it is; elsewhere %% stands for % and any other % is an error."""
    if not was_quoted and token in FIELD_CODES:
        return token
    if '%' in token.replace('%%', ''):
        raise ValueError('stray % in ' + token)
    return token.replace('%%', '%')


def exec_arguments(value):
    """Exec split into arguments the way GLib reads it: string escapes, then the
    quoting rules, then %% as % (a field code such as %f stays as it is)."""
    text = unescape_string(value)
    args, current, quoted, was_quoted, i = [], None, False, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == '\\' and i + 1 < len(text) and text[i + 1] in '"`$\\':
                current += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == '"':
            quoted, was_quoted, current = True, True, current or ''
        elif c == ' ':
            if current is not None:
                args.append(exec_argument(current, was_quoted))
            current, was_quoted = None, False
        else:
            current = (current or '') + c
        i += 1
    if quoted:
        raise ValueError('unterminated quote in ' + value)
    if current is not None:
        args.append(exec_argument(current, was_quoted))
    return args


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='htz-install-')
        cls.prefix = os.path.join(cls.tmp, 'HTZ 710 $HOME 100%')
        cls.result = install(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_folder_holds_programs_and_their_files(self):
        for program in PROGRAMS:
            path = os.path.join(self.prefix, program)
            self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), program)
        for name in DATA_FILES + list(LAUNCHERS):
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, name)), name)
        for name in ['EN.qm', 'ZH.qm', 'widgets_zh_cn.qm']:
            with open(os.path.join(self.prefix, name), 'rb') as f:
                self.assertEqual(f.read(16)[:4], b'\x3c\xb8\x64\x18', name + ' is no .qm file')

    def test_launchers_are_valid_and_start_the_programs_in_the_folder(self):
        for launcher, (program, field_codes) in LAUNCHERS.items():
            with self.subTest(launcher=launcher):
                path = os.path.join(self.prefix, launcher)
                check = subprocess.run(['desktop-file-validate', path], capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertNotIn('error', check.stdout.lower())
                entry = desktop_entry(path)
                self.assertEqual(entry['Type'], 'Application')
                self.assertEqual(exec_arguments(entry['Exec']), [os.path.join(self.prefix, program)] + field_codes)
                self.assertEqual(unescape_string(entry['Path']), self.prefix)
                self.assertEqual(unescape_string(entry['Icon']), os.path.join(self.prefix, 'htz710.png'))

    def test_default_config_names_the_instrument(self):
        ini = configparser.ConfigParser()
        ini.optionxform = str
        ini.read(os.path.join(self.prefix, 'config.ini'))
        self.assertEqual(dict(ini['PIDVID']), {'VID': '22102', 'PID': '4097'})

    def test_installing_again_keeps_the_settings_in_use(self):
        config = os.path.join(self.prefix, 'config.ini')
        with open(config, 'w') as f:
            f.write('[PIDVID]\nPID=4098\nVID=22102\n')
        again = install(self.prefix)
        self.assertEqual(again.returncode, 0, again.stderr)
        with open(config) as f:
            self.assertIn('PID=4098', f.read())
        for launcher in LAUNCHERS:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, launcher)))

    def test_programs_start_from_the_folder(self):
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        for program in PROGRAMS:
            with self.subTest(program=program):
                run = subprocess.run([os.path.join(self.prefix, program), '--help'], cwd=self.prefix,
                                     env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn('Usage', run.stdout + run.stderr)

    def test_help_needs_no_display(self):
        # As over ssh: no X or Wayland display and no platform chosen.
        env = {k: v for k, v in os.environ.items()
               if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
        for program in PROGRAMS:
            with self.subTest(program=program):
                run = subprocess.run([os.path.join(self.prefix, program), '--help'], cwd=self.prefix,
                                     env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn('Usage', run.stdout)
                self.assertIn('--help', run.stdout)


if __name__ == '__main__':
    BUILD_DIR = sys.argv.pop(1)
    unittest.main()
