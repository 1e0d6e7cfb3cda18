"""How the demo drivers use each other: a driver's file name has a hyphen, so
it is loaded from its path as a module of the given name."""
import importlib.machinery
import os
import types

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, file):
    loader = importlib.machinery.SourceFileLoader(name, os.path.join(HERE, file))
    module = types.ModuleType(name)
    module.__file__ = loader.path
    loader.exec_module(module)
    return module
