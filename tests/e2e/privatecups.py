"""A CUPS daemon of its own in a scratch folder: its own configuration, spool, logs and socket,
with one queue that prints through the Generic PDF driver into a file.

Programs reach it through CUPS_SERVER (the socket path); the queue is the server's default, so a
print client that asks for the default printer prints into the file."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

PDF_MODEL = Path("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")


def tool(name):
    """A CUPS program by name; the daemon and lpadmin live in sbin, which a plain user's PATH
    may lack."""
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/usr/bin:/sbin:/bin")
    if not found:
        raise FileNotFoundError(f"{name} is missing (packages cups, cups-client)")
    return found
QUEUE = "e2e-pdf"


class PrivateCups:
    def __init__(self, processes):
        # Its own folder right under the system's temporary folder: the filters run as the
        # unprivileged user lp and must reach the spool and the output file.
        self.root = Path(tempfile.mkdtemp(prefix="orv-cups-"))
        self.processes = processes
        self.socket = self.root / "cups.sock"
        # The filters run as the unprivileged user lp: the output folder must be open to it.
        self.outdir = self.root / "out"
        self.output = self.outdir / "printed.pdf"
        self.daemon = None

    @property
    def env(self):
        """Environment entries that point a print client at this daemon."""
        return {"CUPS_SERVER": str(self.socket), "HOME": str(self.root / "home")}

    def start(self):
        root = self.root
        for sub in ("conf/ppd", "conf/ssl", "spool/tmp", "cache", "state", "log", "home", "out"):
            (root / sub).mkdir(parents=True, exist_ok=True)
        os.chmod(root, 0o711)
        os.chmod(self.outdir, 0o777)
        os.chmod(root / "spool", 0o710)
        os.chmod(root / "spool/tmp", 0o1777)
        try:
            shutil.chown(root / "spool", group="lp")
        except (LookupError, PermissionError):
            pass
        (root / "conf/cupsd.conf").write_text(
            f"""LogLevel debug
Listen {self.socket}
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""
        )
        (root / "conf/cups-files.conf").write_text(
            f"""FileDevice Yes
ServerRoot {root}/conf
RequestRoot {root}/spool
TempDir {root}/spool/tmp
CacheDir {root}/cache
StateDir {root}/state
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
"""
        )
        self.daemon = self.processes.start(
            [tool("cupsd"), "-f", "-c", str(root / "conf/cupsd.conf"),
             "-s", str(root / "conf/cups-files.conf")],
            name="cupsd",
        )
        deadline = time.monotonic() + 20
        while not self._answers():
            if self.daemon.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("cupsd did not start:\n" + self.error_log())
            time.sleep(0.1)
        self._run([tool("lpadmin"), "-p", QUEUE, "-E", "-v", f"file://{self.output}",
                   "-P", str(PDF_MODEL)])
        self._run([tool("lpadmin"), "-d", QUEUE])
        self._run([tool("cupsenable"), QUEUE])
        self._run([tool("cupsaccept"), QUEUE])

    def _client_env(self):
        env = dict(os.environ)
        env.pop("PRINTER", None)
        env.pop("LPDEST", None)
        env.update(self.env)
        return env

    def _run(self, argv):
        subprocess.run(argv, env=self._client_env(), check=True, capture_output=True, timeout=30)

    def _answers(self):
        if not self.socket.exists():
            return False
        r = subprocess.run([tool("lpstat"), "-r"], env=self._client_env(), capture_output=True,
                           text=True, timeout=10)
        return r.returncode == 0 and "is running" in r.stdout

    def default_printer(self):
        r = subprocess.run([tool("lpstat"), "-d"], env=self._client_env(), capture_output=True,
                           text=True, timeout=10)
        return r.stdout.strip()

    def wait_idle(self, timeout=15):
        """Waits until every job has left the queue; gives the completed jobs' count."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = subprocess.run([tool("lpstat"), "-o", QUEUE], env=self._client_env(),
                               capture_output=True, text=True, timeout=10)
            if r.returncode == 0 and not r.stdout.strip():
                done = subprocess.run([tool("lpstat"), "-W", "completed", "-o", QUEUE],
                                      env=self._client_env(), capture_output=True, text=True,
                                      timeout=10)
                return len(done.stdout.strip().splitlines())
            time.sleep(0.2)
        raise TimeoutError("print jobs still queued:\n" + r.stdout)

    def remove(self):
        """Removes the daemon's folder; the daemon must have been stopped."""
        shutil.rmtree(self.root, ignore_errors=True)

    def error_log(self):
        log = self.root / "log/error_log"
        return log.read_text(errors="replace")[-4000:] if log.exists() else "(no error log)"
