# The bench's configuration for copies of its tests in another folder: the
# suite's own (--param suite=<its lit.cfg.py>, with its --param site=...),
# with this folder as the root of the tests.
import os

lit_config.load_config(config, lit_config.params['suite'])
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.test_source_root, 'out')
