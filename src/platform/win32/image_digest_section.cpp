// Room for the digest that the build stamps into the linked exe: the SHA-256 of every other byte of the file
// but the parts a later signature changes. The updater reads it back from its own file to check itself.
// Visible although the exe is compiled as one unit with -fwhole-program: the link keeps it by this name.
extern "C" __attribute__((section(".tilosum"), used, externally_visible)) const unsigned char
    tilo_image_digest[32] = {};
