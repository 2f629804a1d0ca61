"""A read-only pyftpdlib server on 127.0.0.1 for the FTP engine's tests.

Usage: pyftpd_server.py ROOT PORT_FILE COMMAND_LOG
Serves ROOT to anonymous users on a free port, writes the port to PORT_FILE and appends
every command line it receives to COMMAND_LOG before answering it.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, port_file, command_log = sys.argv[1:4]


class LoggingHandler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(command_log, "a", encoding="latin-1") as log:
            log.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_anonymous(root)
LoggingHandler.authorizer = authorizer
LoggingHandler.banner = "pyftpdlib ready."
server = FTPServer(("127.0.0.1", 0), LoggingHandler)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
