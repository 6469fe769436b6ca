// The library of the stand-in converter built as fakeconverter_tree: the tests install it in a
// "lib" folder beside the stand-in's "bin", where a converter built into a tree of its own keeps
// its libraries.
extern "C" __attribute__((visibility("default"))) int fakecodec_open()
{
    return 0;
}
