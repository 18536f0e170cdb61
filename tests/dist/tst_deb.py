#!/usr/bin/python3
"""The Debian package that scripts/make-deb.sh makes from the finished build.

lintian finds no error in it. Installed by dpkg into a root of its own (the
maintainer scripts run as dpkg runs them for another root), it puts the
programs in /usr/lib/htz-710 and /usr/bin, the launchers, the icon, the .dat
file type and the udev rule in the system's places; the launchers validate,
the programs start headless from /usr/bin, and purging it leaves nothing.

Usage: tst_deb.py SOURCE_DIR BUILD_DIR [unittest options]
"""
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tst_install import desktop_entry, exec_arguments  # noqa: E402

SOURCE_DIR = None
BUILD_DIR = None

PROGRAM_DIR = 'usr/lib/htz-710'
PROGRAMS = ['HTZ-710', 'flashtool', 'htz-cli', 'htz-sim']
RESOURCES = ['EN.qm', 'ZH.qm', 'widgets_zh_cn.qm', 'main.qss', 'widget.qss']
# Launcher: the program it starts and the field codes after it.
LAUNCHERS = {'htz-710.desktop': ['HTZ-710', '%f'], 'htz-710-flashtool.desktop': ['flashtool']}
ICON = 'usr/share/icons/hicolor/256x256/apps/htz-710.png'
MIME = 'usr/share/mime/packages/htz-710.xml'
UDEV_RULE = 'usr/lib/udev/rules.d/60-htz710.rules'
ADMIN_DIR = 'var/lib/dpkg'


def project_version():
    with open(os.path.join(BUILD_DIR, 'CMakeCache.txt')) as f:
        for line in f:
            if line.startswith('CMAKE_PROJECT_VERSION:STATIC='):
                return line.split('=', 1)[1].strip()
    raise AssertionError('no project version in CMakeCache.txt')


def dpkg(root, *arguments):
    """dpkg on another root. Maintainer scripts run outside a chroot, with
    DPKG_ROOT set, as they would for a root that has no shell of its own; a
    user who is not root plays root through fakeroot."""
    command = ['dpkg', '--root=' + root, '--log=/dev/null', '--force-script-chrootless']
    if os.geteuid() != 0:
        command = ['fakeroot'] + command + ['--force-not-root']
    return subprocess.run(command + list(arguments), capture_output=True, text=True)


def empty_root(parent, name):
    root = os.path.join(parent, name)
    os.makedirs(os.path.join(root, ADMIN_DIR, 'info'))
    os.makedirs(os.path.join(root, ADMIN_DIR, 'updates'))
    open(os.path.join(root, ADMIN_DIR, 'status'), 'w').close()
    return root


def headless_environment():
    return {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}


class DebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='htz-deb-')
        out = os.path.join(cls.tmp, 'out')
        env = dict(os.environ, BUILD_DIR=BUILD_DIR, OUT_DIR=out)
        cls.made = subprocess.run([os.path.join(SOURCE_DIR, 'scripts', 'make-deb.sh'), '--no-build'],
                                  env=env, capture_output=True, text=True, timeout=300)
        cls.deb = cls.made.stdout.strip()
        cls.root = empty_root(cls.tmp, 'root')
        cls.installed = dpkg(cls.root, '--force-depends', '--install', cls.deb) if cls.made.returncode == 0 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def setUp(self):
        self.assertEqual(self.made.returncode, 0, self.made.stderr)
        self.assertEqual(self.installed.returncode, 0, self.installed.stdout + self.installed.stderr)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def test_package_is_named_and_described_for_apt(self):
        self.assertEqual(os.path.basename(self.deb), 'htz-710_%s_%s.deb' % (
            project_version(), subprocess.check_output(['dpkg', '--print-architecture'], text=True).strip()))
        fields = subprocess.run(['dpkg-deb', '--field', self.deb, 'Package', 'Version', 'Depends'],
                                capture_output=True, text=True, check=True).stdout
        self.assertIn('Package: htz-710\n', fields)
        self.assertIn('Version: %s\n' % project_version(), fields)
        depends = fields.split('Depends:', 1)[1]
        # Computed from the programs: the Qt modules they link, libxlsxwriter, the C library;
        # and the font the PDF reports need.
        for package in ['libc6', 'libqt5core5a', 'libqt5widgets5', 'libqt5charts5', 'libqt5serialport5',
                        'libxlsxwriter', 'fonts-wqy-microhei']:
            self.assertIn(package, depends)

    def test_lintian_finds_no_error(self):
        check = subprocess.run(['lintian', '--fail-on', 'error', self.deb], capture_output=True, text=True,
                               timeout=600)
        errors = [line for line in check.stdout.splitlines() if line.startswith('E:')]
        self.assertEqual(errors, [])
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_files_are_in_place(self):
        contents = subprocess.run(['dpkg-deb', '--contents', self.deb], capture_output=True, text=True,
                                  check=True).stdout.splitlines()
        self.assertTrue(all(' root/root ' in line for line in contents), contents)
        for program in PROGRAMS:
            path = self.path(os.path.join(PROGRAM_DIR, program))
            self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o755, program)
            link = self.path(os.path.join('usr/bin', program))
            self.assertEqual(os.readlink(link), '../lib/htz-710/' + program)
        for name in RESOURCES:
            self.assertTrue(os.path.isfile(self.path(os.path.join(PROGRAM_DIR, name))), name)
        for name in ['copyright', 'changelog.gz']:
            self.assertTrue(os.path.isfile(self.path('usr/share/doc/htz-710/' + name)), name)
        with open(os.path.join(SOURCE_DIR, 'packaging', '60-htz710.rules')) as f, open(self.path(UDEV_RULE)) as g:
            self.assertEqual(g.read(), f.read())

    def test_icon_and_file_type(self):
        with open(self.path(ICON), 'rb') as f:
            header = f.read(24)
        self.assertEqual(header[:8], b'\x89PNG\r\n\x1a\n')
        self.assertEqual(struct.unpack('>II', header[16:24]), (256, 256))  # as its folder says
        ns = {'m': 'http://www.freedesktop.org/standards/shared-mime-info'}
        types = ET.parse(self.path(MIME)).getroot().findall('m:mime-type', ns)
        self.assertEqual([t.get('type') for t in types], ['application/x-htz710-archive'])
        # Recognised by content (tests/dist/tst_mime_type.py), not by a name many programs use.
        self.assertEqual(types[0].findall('m:glob', ns), [])
        self.assertEqual(len(types[0].findall('m:magic', ns)), 1)

    def test_launchers_are_valid_and_open_files(self):
        for launcher, command in LAUNCHERS.items():
            with self.subTest(launcher=launcher):
                path = self.path(os.path.join('usr/share/applications', launcher))
                check = subprocess.run(['desktop-file-validate', path], capture_output=True, text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                self.assertNotIn('error', check.stdout.lower())
                entry = desktop_entry(path)
                self.assertEqual(exec_arguments(entry['Exec']), command)
                self.assertTrue(os.path.islink(self.path(os.path.join('usr/bin', command[0]))))
                self.assertEqual(entry['Icon'], 'htz-710')
                self.assertNotIn('Path', entry)
        self.assertIn('application/x-htz710-archive;',
                      desktop_entry(self.path('usr/share/applications/htz-710.desktop'))['MimeType'])

    def test_programs_start_headless_from_usr_bin(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                run = subprocess.run([self.path(os.path.join('usr/bin', program)), '--help'], cwd=self.tmp,
                                     env=headless_environment(), capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn('Usage', run.stdout)
                if program == 'HTZ-710':
                    self.assertIn('FILE.dat', run.stdout)
        sample = os.path.join(SOURCE_DIR, 'tests', 'data', 'model', 'two.dat')
        show = subprocess.run([self.path('usr/bin/htz-cli'), 'show', sample], cwd=self.tmp,
                              env=headless_environment(), capture_output=True, text=True, timeout=60)
        self.assertEqual(show.returncode, 0, show.stderr)
        self.assertIn('Archive 1', show.stdout)

    def test_purge_leaves_nothing(self):
        root = empty_root(self.tmp, 'purged')
        install = dpkg(root, '--force-depends', '--install', self.deb)
        self.assertEqual(install.returncode, 0, install.stdout + install.stderr)
        purge = dpkg(root, '--purge', 'htz-710')
        self.assertEqual(purge.returncode, 0, purge.stdout + purge.stderr)
        left = []
        for folder, dirs, files in os.walk(root):
            relative = os.path.relpath(folder, root)
            if relative == ADMIN_DIR:
                dirs[:] = []
                continue
            left += [os.path.join(relative, name) for name in files]
            for name in dirs:
                path = os.path.normpath(os.path.join(relative, name))
                if not (ADMIN_DIR + '/').startswith(path + '/'):
                    left.append(path)
        self.assertEqual(left, [])


if __name__ == '__main__':
    SOURCE_DIR = sys.argv.pop(1)
    BUILD_DIR = sys.argv.pop(1)
    unittest.main()
