"""A D-Bus tray for end-to-end tests: xfce4-panel with only its notification-area plugin, in a
private configuration, on a Desktop that keeps the test's session bus; and the StatusNotifierItem
and menu (dbusmenu) that a program registers there, read over the bus as the panel reads them."""

import os
import re
import shutil
import subprocess

from desktop import Failure, wait_for

TOOLS = ["xfce4-panel", "gdbus"]
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
# The middle of the first icon in the panel's notification area, in screen pixels.
FIRST_ICON = (11, 13)
WATCHER = ["--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher"]

# One panel along the top of the screen holding the notification area (XEmbed and
# StatusNotifierItem) and nothing else.
PANEL_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
"""


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    return missing + ([] if os.path.exists(XFCONFD) else ["xfconf"])


def gdbus(env, *argv):
    result = subprocess.run(["gdbus", "call", "--session", *argv], env=env, capture_output=True,
                            text=True, timeout=10)
    return result.stdout.strip() if result.returncode == 0 else None


class XfcePanel:
    """xfce4-panel and its settings daemon on `desk`, ended with the desktop (by process)."""

    def __init__(self, desk):
        self.desk = desk
        channel = os.path.join(desk.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        with open(os.path.join(channel, "xfce4-panel.xml"), "w", encoding="utf-8") as config:
            config.write(PANEL_CONFIG)
        # Started here rather than by the bus, so that it reads this desktop's configuration
        # and ends with it.
        desk.start([XFCONFD])
        wait_for("the settings daemon is on the bus",
                 lambda: self.name_has_owner("org.xfce.Xfconf"))
        self.process = desk.start(["xfce4-panel", "--disable-wm-check"])
        wait_for("xfce4-panel's notification area watches for StatusNotifierItems",
                 lambda: self.name_has_owner("org.kde.StatusNotifierWatcher"), timeout=20)

    def name_has_owner(self, name):
        out = gdbus(self.desk.env, "--dest", "org.freedesktop.DBus", "--object-path",
                    "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name)
        return out == "(true,)"

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        wait_for("xfce4-panel has left the bus",
                 lambda: not self.name_has_owner("org.kde.StatusNotifierWatcher"))

    def items(self):
        """The StatusNotifierItems registered with the panel: "service/path" each."""
        out = gdbus(self.desk.env, *WATCHER, "--method", "org.freedesktop.DBus.Properties.Get",
                    "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")
        return re.findall(r"'([^']+)'", out or "")

    def item_property(self, item, name):
        service, _, path = item.partition("/")
        return gdbus(self.desk.env, "--dest", service, "--object-path", "/" + path, "--method",
                     "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)

    def tooltip(self, item):
        """The item's tooltip title, as the panel shows it."""
        out = self.item_property(item, "ToolTip") or ""
        match = re.search(r"\(<\('[^']*', @a\(iiay\) \[[^]]*\], '([^']*)'", out)
        return match.group(1) if match else None

    def menu(self, item):
        """The labels of the item's exported menu, in order ("-" for a separator), and their
        ids: what the panel draws on a right click."""
        service, _, _ = item.partition("/")
        path = re.search(r"objectpath '([^']+)'", self.item_property(item, "Menu") or "")
        if not path:
            return []
        out = gdbus(self.desk.env, "--dest", service, "--object-path", path.group(1),
                    "--method", "com.canonical.dbusmenu.GetLayout", "0", "--", "-1", "[]")
        entries = []
        for ident, body in re.findall(r"<\((\d+), \{([^}]*)\}", out or ""):
            if "'separator'" in body:
                entries.append(("-", int(ident)))
                continue
            label = re.search(r"'label': <'([^']*)'>", body)
            entries.append((label.group(1) if label else "", int(ident)))
        return entries

    def click_menu_item(self, item, label):
        """Chooses an item of the exported menu by its label, as the panel does when the user
        clicks it."""
        service, _, _ = item.partition("/")
        path = re.search(r"objectpath '([^']+)'", self.item_property(item, "Menu") or "")
        ident = dict(self.menu(item))[label]
        out = gdbus(self.desk.env, "--dest", service, "--object-path", path.group(1), "--method",
                    "com.canonical.dbusmenu.Event", str(ident), "clicked", "<0>", "0")
        if out is None:
            raise Failure(f"the menu item {label!r} could not be clicked")

    def activate(self, item):
        """A left click on the item, as the panel passes it on."""
        service, _, path = item.partition("/")
        return gdbus(self.desk.env, "--dest", service, "--object-path", "/" + path, "--method",
                     "org.kde.StatusNotifierItem.Activate", "0", "0") is not None


