#!/usr/bin/python3
"""run.sh --help explains both demo modes, the upgrade demos, the install and a real instrument,
and neither --help nor a wrong option installs or builds anything.

Usage: tst_run_help.py RUN_SH [unittest options]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RUN_SH = None


class RunHelpTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='htz-run-help-')
        # Were anything built, it would land here.
        self.build_dir = os.path.join(self.tmp, 'build')
        self.env = dict(os.environ, BUILD_DIR=self.build_dir)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_sh(self, *arguments):
        return subprocess.run([RUN_SH, *arguments], env=self.env, capture_output=True, text=True, timeout=30)

    def test_help_explains_both_modes_the_install_and_a_real_instrument(self):
        run = self.run_sh('--help')
        self.assertEqual(run.returncode, 0, run.stderr)
        text = run.stdout
        for needed in ['With a display', 'HTZ-710 connected to', 'Without a display', '--headless',
                       'htz-cli', '.dat', 'PDF', 'Excel', '--install DIR', '--corrupt FRACTION',
                       '--flash', 'flashtool', 'finished', '--flash-no-return', 'unconfirmed',
                       'cp packaging/60-htz710.rules /etc/udev/rules.d/',
                       'udevadm control --reload-rules', 'udevadm trigger', 'dialout',
                       'cd build/bin && ./HTZ-710']:
            with self.subTest(needed=needed):
                self.assertIn(needed, text)
        rule = os.path.join(os.path.dirname(RUN_SH), 'packaging', '60-htz710.rules')
        self.assertTrue(os.path.isfile(rule))
        self.assertFalse(os.path.exists(self.build_dir))

    def test_wrong_usage_is_refused_before_anything_is_done(self):
        for arguments in (['--bogus'], ['--install'], ['--install', 'a', 'b'], ['--headless', 'x'],
                          ['--corrupt'], ['--corrupt', 'some'], ['--headless', '--corrupt', '2'],
                          ['--flash', '--flash-no-return'], ['--flash', 'x']):
            with self.subTest(arguments=arguments):
                run = self.run_sh(*arguments)
                self.assertEqual(run.returncode, 2)
                self.assertIn('Usage: ./run.sh', run.stderr)
                self.assertFalse(os.path.exists(self.build_dir))


if __name__ == '__main__':
    RUN_SH = os.path.abspath(sys.argv.pop(1))
    unittest.main()
