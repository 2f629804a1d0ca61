#!/usr/bin/python3
"""The include-order check on small trees: which includes it lets through and which it
reports, with the file and line it names."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import include_order  # noqa: E402

# (name, {file: text}, expected faults as (file:line, words the line holds))
CASES = [
    ("downward includes pass",
     {"capture/app/main_window.cpp": '#include "capture/actions/run_action.h"\n'
                                     '#include "capture/base/resource.h"\n'
                                     '#include "common/win/hand_cursor.h"\n',
      "capture/actions/run_action.cpp": '#include "capture/grab/capture_engine.h"\n'
                                        '#include "imaging/save_picture.h"\n',
      "lister/ftp/listing_run.cpp": '#include "lister/base/temp_file.h"\n'
                                    '#include "lister/tree/dir_tree.h"\n',
      "lister/report/delivery.cpp": '#include "lister/report/report_file.h"\n'},
     []),
    ("actions including the main window's state",
     {"capture/actions/save_actions.cpp": '#include <windows.h>\n\n'
                                          '#include "capture/app/app_state.h"\n'},
     [("capture/actions/save_actions.cpp:3", "capture/app/app_state.h")]),
    ("the engine including a report writer",
     {"lister/ftp/listing_run.cpp": '#include "lister/ftp/ftp_client.h"\n'
                                    '  #  include "lister/report/temp_file.h"\n'},
     [("lister/ftp/listing_run.cpp:2", "lister/report/temp_file.h")]),
    ("side by side: a writer including the engine",
     {"lister/report/tree_report.cpp": '#include "lister/ftp/root_name.h"\n'},
     [("lister/report/tree_report.cpp:1", "lister/ftp/root_name.h")]),
    ("the base including a program folder",
     {"capture/base/show_message.cpp": '#include "capture/grab/capture_engine.h"\n',
      "lister/base/temp_file.cpp": '#include "lister/cli/console.h"\n'},
     [("capture/base/show_message.cpp:1", "capture/grab/capture_engine.h"),
      ("lister/base/temp_file.cpp:1", "lister/cli/console.h")]),
    ("the two programs including each other",
     {"lister/app/dialog.cpp": '#include "capture/base/resource.h"\n',
      "capture/rules/grab_area.cpp": '#include "lister/tree/dir_tree.h"\n'},
     [("capture/rules/grab_area.cpp:1", "lister/tree/dir_tree.h"),
      ("lister/app/dialog.cpp:1", "capture/base/resource.h")]),
    ("a folder the table does not know",
     {"capture/extras/thing.cpp": '#include "imaging/image_desc.h"\n',
      "capture/app/main_window.cpp": '#include "capture/extras/thing.h"\n'},
     [("capture/app/main_window.cpp:1", "capture/extras/thing.h"),
      ("capture/extras/thing.cpp", "no place")]),
    ("files beside the source and other kinds of file are left alone",
     {"capture/grab/capture_engine.cpp": '#include "get_current_cursor.h"\n',
      "capture/app/help/make_hlp.py": '#include "lister/app/dialog.h"\n',
      "capture/app/scrivel.rc": '#include "capture/base/resource.h"\n'},
     []),
]


class IncludeOrderTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                for path, text in files.items():
                    (root / path).parent.mkdir(parents=True, exist_ok=True)
                    (root / path).write_text(text, encoding="utf-8")
                found = include_order.faults(root)
                self.assertEqual(len(found), len(expected), found)
                for fault, (where, words) in zip(found, expected):
                    self.assertTrue(fault.startswith(where + ":"), fault)
                    self.assertIn(words, fault)

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "lister/net").mkdir(parents=True)
            source = root / "lister/net/line_socket.cpp"
            source.write_text('#include "lister/net/line_socket.h"\n', encoding="utf-8")
            self.assertEqual(include_order.main(["include_order.py", folder]), 0)
            source.write_text('#include "lister/app/dialog.h"\n', encoding="utf-8")
            self.assertEqual(include_order.main(["include_order.py", folder]), 1)


if __name__ == "__main__":
    unittest.main()
