# Fails unless the PDF named by PDF embeds at least one font program
# (a /FontFile, /FontFile2 or /FontFile3 entry of a font descriptor).
file(STRINGS "${PDF}" _fuentes REGEX "/FontFile[23]?[ /\\[<]" LIMIT_COUNT 1)
if(NOT _fuentes)
  message(FATAL_ERROR "${PDF} no incrusta ninguna fuente: el texto saldría como cajas")
endif()
