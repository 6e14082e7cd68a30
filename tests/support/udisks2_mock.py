'''udisks2 for the tests, on a private system bus: the few calls of it that Kestrum makes.

Parameters (JSON):
  devices: the device nodes it knows ("/dev/loop3"); each is an object with the interfaces
           Block and Filesystem, named like udisks2's own.
  refuse:  a method ("Unmount", "OpenDevice" or "Mount") that answers with the error `error`
           instead of doing anything.
  error:   that error's name (default org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain).
  mount_at: where Mount mounts a file system; by default where Unmount found it.

Unmount and Mount really unmount and mount (the tests run as root); OpenDevice opens the node
with the flags asked for and hands the descriptor over. Every call is logged.
'''

import os
import subprocess

import dbus

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2/Manager'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
SYSTEM_BUS = True

BLOCK_IFACE = 'org.freedesktop.UDisks2.Block'
FILESYSTEM_IFACE = 'org.freedesktop.UDisks2.Filesystem'


def object_path(node):
    return '/org/freedesktop/UDisks2/block_devices/' + os.path.basename(node)


def mount_point_of(node):
    with open('/proc/self/mounts', encoding='utf-8') as table:
        for line in table:
            fields = line.split()
            if fields[0] == node:
                return fields[1].replace('\\040', ' ')
    return None


def load(mock, parameters):
    refused = parameters.get('refuse', '')
    error = parameters.get('error', 'org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain')
    nodes = {object_path(node): node for node in parameters.get('devices', [])}
    mounted_at = {}

    def check(method):
        if method == refused:
            raise dbus.exceptions.DBusException('Not authorized to perform operation', name=error)

    def resolve(_, devspec, _options):
        path = object_path(str(devspec.get('path', '')))
        return [dbus.ObjectPath(path)] if path in nodes else []

    def unmount(self, _options):
        check('Unmount')
        node = nodes[self.path]
        where = mount_point_of(node)
        if where is None:
            raise dbus.exceptions.DBusException('Not mounted',
                                                name='org.freedesktop.UDisks2.Error.NotMounted')
        subprocess.run(['umount', node], check=True)
        mounted_at[self.path] = where

    def mount(self, _options):
        check('Mount')
        node = nodes[self.path]
        where = parameters.get('mount_at', mounted_at.get(self.path))
        os.makedirs(where, exist_ok=True)
        subprocess.run(['mount', node, where], check=True)
        return where

    def open_device(self, mode, options):
        check('OpenDevice')
        access = os.O_RDWR if mode == 'rw' else os.O_RDONLY
        try:
            fd = os.open(nodes[self.path], access | os.O_CLOEXEC | int(options.get('flags', 0)))
        except OSError as failure:
            raise dbus.exceptions.DBusException(str(failure),
                                                name='org.freedesktop.UDisks2.Error.Failed')
        handed = dbus.types.UnixFd(fd)
        os.close(fd)
        return handed

    mock.AddMethod(MAIN_IFACE, 'ResolveDevice', 'a{sv}a{sv}', 'ao', resolve)
    for path in nodes:
        mock.AddObject(path, BLOCK_IFACE, {}, [('OpenDevice', 'sa{sv}', 'h', open_device)])
        mock_object = mockobject_of(path)
        mock_object.AddMethods(FILESYSTEM_IFACE, [('Unmount', 'a{sv}', '', unmount),
                                                  ('Mount', 'a{sv}', 's', mount)])


def mockobject_of(path):
    from dbusmock import mockobject  # pylint: disable=import-outside-toplevel
    return mockobject.objects[path]
