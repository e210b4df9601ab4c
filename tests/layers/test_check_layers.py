#!/usr/bin/env python3
"""The layer check on small trees of its own: what it lets through and what it stops."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

ENGINE_README = """# engine
| layer | folders | what |
|---|---|---|
| 3 | `core` | director |
| 2 | `scene`, `render` | nodes; textures |
| 1 | `base` | refs |
"""

GAME_README = """# game
| layer | folders | what |
|---|---|---|
| 3 | `app` | roof |
| 2 | `menu`, `quiz` | scenes |
| 1 | `common` | floor |
"""


def run(files):
    """Exit status and output of the check over a tree holding the two READMEs and files."""
    with tempfile.TemporaryDirectory() as top:
        root = pathlib.Path(top)
        (root / "engine").mkdir()
        (root / "game").mkdir()
        (root / "engine/README.md").write_text(ENGINE_README)
        (root / "game/README.md").write_text(GAME_README)
        for name, includes in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{i}"\n' for i in includes))
        done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_includes_that_point_down_pass(self):
        status, out = run({
            "engine/core/Director.cpp": ["engine/core/Director.h", "engine/scene/Node.h", "engine/base/Ref.h"],
            "engine/scene/sdl/Backend.cpp": ["engine/scene/Node.h", "engine/base/Ref.h"],
            "game/menu/Menu.cpp": ["game/common/Keys.h", "engine/core/Director.h"],
            "game/app/Routes.cpp": ["game/menu/Menu.h", "game/quiz/Quiz.h"],
            "hosts/common/Start.cpp": ["game/app/Routes.h", "engine/core/Director.h"],
            "hosts/desktop/Main.cpp": ["hosts/common/Start.h", "game/common/Keys.h"],
            "tests/anything/Test.cpp": ["game/menu/Menu.h", "hosts/desktop/Main.h"],
        })
        self.assertEqual(status, 0, out)

    def test_each_way_against_the_layers_is_named(self):
        cases = [
            ("engine/scene/Node.cpp", "engine/core/Director.h", "lies above"),
            ("engine/scene/Node.cpp", "engine/render/Texture.h", "lies beside"),
            ("engine/base/Ref.cpp", "game/common/Keys.h", "lies above"),
            ("game/menu/Menu.cpp", "game/quiz/Quiz.h", "lies beside"),
            ("game/common/Keys.cpp", "game/app/Routes.h", "lies above"),
            ("game/common/Keys.cpp", "hosts/common/Start.h", "lies above"),
            ("hosts/common/Start.cpp", "hosts/desktop/Main.h", "lies above"),
            ("hosts/desktop/Main.cpp", "hosts/headless/Qa.h", "lies beside"),
            ("hosts/desktop/Main.cpp", "game/menu/Menu.h", "roof and floor only"),
        ]
        for source, included, why in cases:
            with self.subTest(source=source, included=included):
                status, out = run({source: [included]})
                self.assertEqual(status, 1, out)
                self.assertIn(f"{source}:1: includes {included}", out)
                self.assertIn(why, out)

    def test_a_folder_in_no_table_is_refused(self):
        status, out = run({"engine/extra/Thing.cpp": ["engine/base/Ref.h"]})
        self.assertEqual(status, 1, out)
        self.assertIn("engine/extra/ is in no layer table", out)


if __name__ == "__main__":
    unittest.main()
