#!/usr/bin/python3
"""The .dat file type of packaging/deb/htz-710-mime.xml, as a desktop sees it.

The type is installed into a data folder of its own beside the system's
database (update-mime-database, as the package's trigger runs it), and GIO,
which file managers use, names the type of each sample file. Archive files
HTZ-710 writes get the type whatever their name; other files named .dat do
not, nor does a file whose name another type claims.

Usage: tst_mime_type.py MIME_XML DATA_DIR [unittest options]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

MIME_XML = None
DATA_DIR = None
TYPE = 'application/x-htz710-archive'


def dat(*archives):
    """A .dat file: a big-endian count, then each archive as a length and its bytes."""
    return struct.pack('>I', len(archives)) + b''.join(struct.pack('>I', len(a)) + a for a in archives)


def archive(name):
    """An archive without measurements: its name (null when None), a null time, no measurements."""
    encoded = b'\xff\xff\xff\xff' if name is None else struct.pack('>I', len(name) * 2) + name.encode('utf-16-be')
    return encoded + struct.pack('>qIB', 0, 0xffffffff, 0xff) + struct.pack('>I', 0)


@unittest.skipUnless(shutil.which('gio') and shutil.which('update-mime-database'), 'needs gio and update-mime-database')
class MimeTypeTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        packages = os.path.join(self.dir, 'share', 'mime', 'packages')
        os.makedirs(packages)
        shutil.copy(MIME_XML, os.path.join(packages, 'htz-710.xml'))
        subprocess.run(['update-mime-database', os.path.join(self.dir, 'share', 'mime')],
                       check=True, capture_output=True)
        self.environment = dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, 'share'),
                                XDG_DATA_DIRS=os.path.join(self.dir, 'share') + ':/usr/share')

    def tearDown(self):
        shutil.rmtree(self.dir)

    def type_of(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, 'wb') as f:
            f.write(content)
        run = subprocess.run(['gio', 'info', '-a', 'standard::content-type', path],
                             env=self.environment, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        for line in run.stdout.splitlines():
            if 'standard::content-type:' in line:
                return line.split(':', 3)[-1].strip()
        self.fail('no content type in ' + run.stdout)

    def test_archive_files_are_recognised(self):
        with open(os.path.join(DATA_DIR, 'one.dat'), 'rb') as f:
            one = f.read()
        with open(os.path.join(DATA_DIR, 'two.dat'), 'rb') as f:
            two = f.read()
        samples = {
            'one archive': one,
            'two archives': two,
            'no archives': dat(),
            'archive with a null name': dat(archive(None)),
            'archive with an empty name': dat(archive('')),
            'Chinese name': dat(archive('从设备上传2024-05-01'), archive('A')),
        }
        for what, content in samples.items():
            for name in ('records.dat', 'records'):
                with self.subTest(what=what, name=name):
                    self.assertEqual(self.type_of(name, content), TYPE)

    def test_other_files_named_dat_are_not(self):
        samples = {
            'text': b'time,value\r\n10:15,512.3\r\n',
            'PNG': b'\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00',
            'ZIP': b'PK\x03\x04\x14\x00\x00\x00\x08\x00' + bytes(20),
            'PDF': b'%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n',
            'ELF': b'\x7fELF\x02\x01\x01' + bytes(9),
            'odd name length': struct.pack('>III', 1, 21, 3) + bytes(17),
            'first archive of 2 GiB or more': struct.pack('>III', 1, 0x80000000, 2),
        }
        for what, content in samples.items():
            with self.subTest(what=what):
                self.assertNotEqual(self.type_of('other.dat', content), TYPE)

    def test_a_name_another_type_claims_keeps_its_type(self):
        self.assertNotEqual(self.type_of('report.pdf', dat(archive('A'))), TYPE)


if __name__ == '__main__':
    MIME_XML = sys.argv.pop(1)
    DATA_DIR = sys.argv.pop(1)
    unittest.main()
