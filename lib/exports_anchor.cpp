// libKelpie_DLL.so takes every export from the library's archive; this file
// only gives the shared object a source of its own.
