# `cmake --graphviz=layers.dot BUILD_DIR` draws the libraries and what each
# links: the layers of the program (programs, tests and outside libraries
# left out).
set(GRAPHVIZ_EXECUTABLES OFF)
set(GRAPHVIZ_EXTERNAL_LIBS OFF)
set(GRAPHVIZ_OBJECT_LIBS OFF)
set(GRAPHVIZ_GENERATE_PER_TARGET OFF)
set(GRAPHVIZ_GENERATE_DEPENDERS OFF)
set(GRAPHVIZ_IGNORE_TARGETS "zt-png-to-bmp;zt_ui_sample;zt_test_support;zt_test_environment")
