#pragma once
// The Java classes of the app package and the exported names of their native methods. The build
// sets the package (GLIMMORA_JNI_MANGLED, GLIMMORA_JNI_CLASS, GLIMMORA_JNI_AD_CLASS); the defaults
// are for a file compiled on its own.

#ifndef GLIMMORA_JNI_MANGLED
#define GLIMMORA_JNI_MANGLED com_glimmora_app
#endif
#ifndef GLIMMORA_JNI_CLASS
#define GLIMMORA_JNI_CLASS "com/glimmora/app/AppActivity"
#endif
#ifndef GLIMMORA_JNI_AD_CLASS
#define GLIMMORA_JNI_AD_CLASS "com/glimmora/app/AdNetworks"
#endif

// Two levels, so that GLIMMORA_JNI_MANGLED is expanded before it is pasted.
#define GLIMMORA_JNI_PASTE(package, javaClass, method) Java_##package##_##javaClass##_##method
#define GLIMMORA_JNI_EXPAND(package, javaClass, method) GLIMMORA_JNI_PASTE(package, javaClass, method)

// JNI_METHOD(addGold) is AppActivity.addGold, JNI_AD_METHOD(nativeNendResult) AdNetworks'.
#define JNI_METHOD(method) GLIMMORA_JNI_EXPAND(GLIMMORA_JNI_MANGLED, AppActivity, method)
#define JNI_AD_METHOD(method) GLIMMORA_JNI_EXPAND(GLIMMORA_JNI_MANGLED, AdNetworks, method)
