"""Opens the table from Python as a user does, and closes it from outside the call.

Usage: open_table.py <path of liblorvish_C.so>

Without a Qt application in the process, lorvish() makes one and blocks in its event loop until the
table is closed. ctypes releases the interpreter lock during the call, so a second thread of this
script can act meanwhile: once the application exists and a moment has passed, it asks it, through
Qt's thread-safe queued invocation, to run its slot closeAllWindows() on its own thread. That sends
the table the same close event as the window manager's close button. Then the call must return.
Two calls in a row, each with an application of its own.
"""

import ctypes
import sys
import threading
import time

QUEUED_CONNECTION = 2  # Qt::QueuedConnection
INVOKE_METHOD = (  # bool QMetaObject::invokeMethod(QObject*, const char*, Qt::ConnectionType,
    # QGenericReturnArgument, QGenericArgument x 10)
    "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE"
    "22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_"
)


class QGenericArgument(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("name", ctypes.c_char_p)]


def main():
    table = ctypes.CDLL(sys.argv[1])
    table.lorvish.argtypes = [ctypes.c_int, ctypes.c_int]
    table.lorvish.restype = None

    core = ctypes.CDLL("libQt6Core.so.6")  # already loaded by the plug-in: the same Qt
    application = ctypes.c_void_p.in_dll(core, "_ZN16QCoreApplication4selfE")
    invoke = core[INVOKE_METHOD]
    invoke.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int] + [QGenericArgument] * 11
    invoke.restype = ctypes.c_bool

    def close_later(posted):
        deadline = time.monotonic() + 20
        while not application.value:
            if time.monotonic() > deadline:
                return
            time.sleep(0.01)
        time.sleep(0.5)
        no_argument = [QGenericArgument() for _ in range(11)]
        posted.append(invoke(application.value, b"closeAllWindows", QUEUED_CONNECTION, *no_argument))

    for call in (1, 2):
        posted = []
        closer = threading.Thread(target=close_later, args=(posted,))
        closer.start()
        table.lorvish(3, 4)
        closer.join()
        if posted != [True]:
            print(f"call {call}: the close could not be posted", flush=True)
            return 1
        if application.value:
            print(f"call {call}: the application outlived the call", flush=True)
            return 1
        print(f"call {call} returned after the close", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
