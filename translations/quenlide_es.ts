<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BatchRun</name>
    <message>
        <source>no work folder can be made in %1</source>
        <translation>no se puede crear una carpeta de trabajo en %1</translation>
    </message>
    <message>
        <source>no work folder can be made in %1: %2</source>
        <translation>no se puede crear una carpeta de trabajo en %1: %2</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>no se pudo iniciar el conversor</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>el archivo está vacío</translation>
    </message>
    <message>
        <source>not a video: the file holds plain text</source>
        <translation>no es un vídeo: el archivo solo contiene texto</translation>
    </message>
    <message>
        <source>not an ordinary file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>the converter %1 could not be started: %2</source>
        <translation>no se pudo iniciar el conversor %1: %2</translation>
    </message>
    <message>
        <source>the converter ended by signal %1</source>
        <translation>el conversor terminó por la señal %1</translation>
    </message>
    <message>
        <source>the file changed while it was converted</source>
        <translation>el archivo cambió mientras se convertía</translation>
    </message>
    <message>
        <source>the converter failed with exit code %1</source>
        <translation>el conversor falló con el código de salida %1</translation>
    </message>
    <message>
        <source>the converter reported success but wrote nothing</source>
        <translation>el conversor indicó éxito pero no escribió nada</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barra de progreso</translation>
    </message>
    <message>
        <source>Quenlide ended before it was converted</source>
        <translation>Quenlide se cerró antes de convertirlo</translation>
    </message>
</context>
<context>
    <name>ConverterCauses</name>
    <message>
        <source>the file is damaged</source>
        <translation>el archivo está dañado</translation>
    </message>
    <message>
        <source>the file holds no picture or sound</source>
        <translation>el archivo no contiene imagen ni sonido</translation>
    </message>
    <message>
        <source>a codec the converter lacks</source>
        <translation>un códec del que carece el conversor</translation>
    </message>
    <message>
        <source>no permission to read it</source>
        <translation>sin permiso para leerlo</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>el disco está lleno</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>the file could not be read: a disk or network fault</source>
        <translation>no se pudo leer el archivo: un fallo del disco o de la red</translation>
    </message>
    <message>
        <source>the computer ran out of memory</source>
        <translation>el equipo se quedó sin memoria</translation>
    </message>
    <message>
        <source>not a video the converter can read</source>
        <translation>no es un vídeo que el conversor pueda leer</translation>
    </message>
</context>
<context>
    <name>ConverterSandbox</name>
    <message>
        <source>the converter could not load its library %1: Quenlide&apos;s sandbox does not allow the converter to read it</source>
        <translation>el convertidor no pudo cargar su biblioteca %1: el entorno aislado de Quenlide no le permite leerla</translation>
    </message>
</context>
<context>
    <name>DesktopSession</name>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
</context>
<context>
    <name>DesktopWorkReporter</name>
    <message>
        <source>1 video converted</source>
        <translation>1 vídeo convertido</translation>
    </message>
    <message numerus="yes">
        <source>%n videos converted</source>
        <translation>
            <numerusform>%n vídeo convertido</numerusform>
            <numerusform>%n vídeos convertidos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 could not be converted</source>
        <translation>
            <numerusform>%n de %1 no se pudo convertir</numerusform>
            <numerusform>%n de %1 no se pudieron convertir</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files saved to %2</source>
        <translation>
            <numerusform>%n de %1 archivos guardado en %2</numerusform>
            <numerusform>%n de %1 archivos guardados en %2</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file saved to %1</source>
        <translation>1 archivo guardado en %1</translation>
    </message>
    <message numerus="yes">
        <source>%n files saved to %1</source>
        <translation>
            <numerusform>%n archivo guardado en %1</numerusform>
            <numerusform>%n archivos guardados en %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Converting videos</source>
        <translation>Convirtiendo vídeos</translation>
    </message>
    <message>
        <source>Saving videos</source>
        <translation>Guardando vídeos</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>at line %1</source>
        <translation>en la línea %1</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Envíe una captura de pantalla de este mensaje por correo a %1</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Error de la aplicación</translation>
    </message>
</context>
<context>
    <name>InputAdders</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Añadir archivos: mantenga pulsado Ctrl o Mayús para seleccionar varios</translation>
    </message>
    <message>
        <source>Windows Media Video Files (*.wmv)</source>
        <translation>Archivos de Windows Media Video (*.wmv)</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Introduzca la extensión de los archivos que se cargarán:<byte value="xd"/><byte value="xd"/>(* para todos los archivos, txt para todos los archivos txt, doc para todos los archivos doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder to add:</source>
        <translation>Seleccione la carpeta que desea añadir:</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>¿Desea abrir la carpeta donde se guardan estos archivos de ejemplo (para verlos antes de trabajar con ellos)?</translation>
    </message>
    <message>
        <source>1 file or folder was not added: its name is not valid UTF-8 text (a folder is left out with all it holds). Rename it to add it.</source>
        <translation>1 archivo o carpeta no se ha añadido: su nombre no es texto UTF-8 válido (una carpeta queda fuera con todo su contenido). Cámbiele el nombre para añadirlo.</translation>
    </message>
    <message numerus="yes">
        <source>%n files or folders were not added: their names are not valid UTF-8 text (a folder is left out with all it holds). Rename them to add them.</source>
        <translation>
            <numerusform>%n archivo o carpeta no se ha añadido: su nombre no es texto UTF-8 válido (una carpeta queda fuera con todo su contenido). Cámbiele el nombre para añadirlo.</numerusform>
            <numerusform>%n archivos o carpetas no se han añadido: sus nombres no son texto UTF-8 válido (una carpeta queda fuera con todo su contenido). Cámbieles el nombre para añadirlos.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InputList</name>
    <message>
        <source>Waiting to be converted</source>
        <translation>En espera de conversión</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Convirtiendo</translation>
    </message>
    <message>
        <source>Converting: %1 %</source>
        <translation>Convirtiendo: %1 %</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Convertido</translation>
    </message>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Convertido solo en parte: %1</translation>
    </message>
    <message>
        <source>Not converted: %1</source>
        <translation>No convertido: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Arrastre y suelte archivos aquí. Haga doble clic en un elemento para quitarlo. Arrastre la barra hacia la derecha, fuera de la ventana, para ver los nombres completos.</translation>
    </message>
    <message>
        <source>Files to convert</source>
        <translation>Archivos que se convertirán</translation>
    </message>
    <message>
        <source>Add WMV File(s)</source>
        <translation>Añadir archivos WMV</translation>
    </message>
    <message>
        <source>Add All WMV File(s) In Folder</source>
        <translation>Añadir todos los WMV de una carpeta</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vaciar la lista</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Cargar archivos de ejemplo</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Iniciar la conversión</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barra de progreso</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progreso de la conversión</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>No se ha añadido ningún archivo.</translation>
    </message>
    <message>
        <source>Failed to convert.</source>
        <translation>No se pudo convertir.</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <translation>
            <numerusform>%n de %1 archivos no se pudo convertir.</numerusform>
            <numerusform>%n de %1 archivos no se pudieron convertir.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>What the converter said is in %1.</source>
        <translation>Los mensajes del conversor están en %1.</translation>
    </message>
    <message>
        <source>File %1 of %2</source>
        <translation>Archivo %1 de %2</translation>
    </message>
    <message>
        <source>%1, %2 %</source>
        <translation>%1, %2 %</translation>
    </message>
    <message>
        <source>%1, less than a minute left</source>
        <translation>%1, queda menos de un minuto</translation>
    </message>
    <message>
        <source>%1, about a minute left</source>
        <translation>%1, queda un minuto aproximadamente</translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n minutes left</source>
        <translation>
            <numerusform>%1, queda %n minuto aproximadamente</numerusform>
            <numerusform>%1, quedan unos %n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n hours left</source>
        <translation>
            <numerusform>%1, queda %n hora aproximadamente</numerusform>
            <numerusform>%1, quedan unas %n horas</numerusform>
        </translation>
    </message>
    <message>
        <source> WMV File(s)</source>
        <translation> Archivos WMV</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files were converted only in part.</source>
        <translation>
            <numerusform>%n de %1 archivos se convirtió solo en parte.</numerusform>
            <numerusform>%n de %1 archivos se convirtieron solo en parte.</numerusform>
        </translation>
    </message>
    <message>
        <source>today at %1</source>
        <translation>hoy a las %1</translation>
    </message>
    <message>
        <source>yesterday at %1</source>
        <translation>ayer a las %1</translation>
    </message>
    <message>
        <source>on %1 at %2</source>
        <translation>el %1 a las %2</translation>
    </message>
    <message numerus="yes">
        <source>Quenlide ended before it could show %n converted videos (of %1 files, started %2). Show them now?</source>
        <translation>
            <numerusform>Quenlide se cerró antes de poder mostrar %n vídeo convertido (de %1 archivos, iniciado %2). ¿Mostrarlo ahora?</numerusform>
            <numerusform>Quenlide se cerró antes de poder mostrar %n vídeos convertidos (de %1 archivos, iniciado %2). ¿Mostrarlos ahora?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PartialConversion</name>
    <message>
        <source>converted %1 of %2; the file ends early, as an interrupted download or a damaged file does</source>
        <translation>convertido %1 de %2; el archivo termina antes de tiempo, como una descarga interrumpida o un archivo dañado</translation>
    </message>
    <message>
        <source>converted %1 of %2</source>
        <translation>convertido %1 de %2</translation>
    </message>
    <message>
        <source>the file ends early, as an interrupted download or a damaged file does</source>
        <translation>el archivo termina antes de tiempo, como una descarga interrumpida o un archivo dañado</translation>
    </message>
</context>
<context>
    <name>PlayerControls</name>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Posición</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Cannot play</source>
        <translation>No se reproduce</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
</context>
<context>
    <name>PlayerWidget</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>No se puede reproducir el archivo.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Please wait.. </source>
        <translation>Espere… </translation>
    </message>
</context>
<context>
    <name>ResultSaver</name>
    <message>
        <source>Saving %1 was stopped.</source>
        <translation>Se detuvo el guardado de %1.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>No se puede leer %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>No se puede escribir %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2; the folder allows no new file, and %3</source>
        <translation>No se puede escribir %1: %2; la carpeta no admite archivos nuevos, y %3</translation>
    </message>
    <message>
        <source>a link there is not written through.</source>
        <translation>no se escribe a través de un enlace.</translation>
    </message>
    <message>
        <source>what is there is not an ordinary file.</source>
        <translation>lo que hay ahí no es un archivo normal.</translation>
    </message>
    <message>
        <source>the file there is the converted file itself.</source>
        <translation>el archivo que hay ahí es el propio archivo convertido.</translation>
    </message>
    <message>
        <source>the file there has other names (hard links).</source>
        <translation>el archivo que hay ahí tiene otros nombres (enlaces duros).</translation>
    </message>
    <message>
        <source> The file was being written in place, as the folder allows no new file, and is now incomplete.</source>
        <translation> El archivo se estaba sobrescribiendo en su sitio, porque la carpeta no admite archivos nuevos, y ahora está incompleto.</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>No se encuentra el archivo: %1</translation>
    </message>
    <message>
        <source>Cannot replace %1: a folder of that name exists.</source>
        <translation>No se puede reemplazar %1: existe una carpeta con ese nombre.</translation>
    </message>
    <message>
        <source>Permission denied: %1</source>
        <translation>Permiso denegado: %1</translation>
    </message>
    <message>
        <source>%1 is the converted file itself; it was left as it is.</source>
        <translation>%1 es el propio archivo convertido; se ha dejado como estaba.</translation>
    </message>
</context>
<context>
    <name>ResultsModel</name>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Convertido solo en parte: %1</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Save Result(s) To This Folder</source>
        <translation>Guardar los resultados en esta carpeta</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt; Back</source>
        <translation>&lt; Atrás</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Guardar resultados</translation>
    </message>
    <message>
        <source>Converted files</source>
        <translation>Archivos convertidos</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Carpeta de destino</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Elegir la carpeta de destino</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Output folder not exists.</source>
        <translation>La carpeta de destino no existe.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Hecho.</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Seleccione una carpeta:</translation>
    </message>
</context>
<context>
    <name>RunRecord</name>
    <message>
        <source>its converted video was changed or removed after Quenlide ended</source>
        <translation>su vídeo convertido se modificó o se eliminó después de que Quenlide se cerrara</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Cannot save the setting &quot;%1&quot; to %2.</source>
        <translation>No se puede guardar el ajuste «%1» en %2.</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>Hide this at next startup</source>
        <translation>No mostrar en el próximo inicio</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Disk full</source>
        <translation>Disco lleno</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Cuota de disco superada</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Archivo demasiado grande</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permiso denegado</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Operación no permitida</translation>
    </message>
    <message>
        <source>File or path not found</source>
        <translation>No se encuentra el archivo o la ruta</translation>
    </message>
    <message>
        <source>Path not found: a part of it is not a folder</source>
        <translation>No se encuentra la ruta: una parte no es una carpeta</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>Es una carpeta</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>El archivo ya existe</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Sistema de archivos de solo lectura</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Demasiados archivos abiertos</translation>
    </message>
    <message>
        <source>Too many open files in the system</source>
        <translation>Demasiados archivos abiertos en el sistema</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>Error de E/S del dispositivo</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Nombre de archivo demasiado largo</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Demasiados niveles de enlaces simbólicos</translation>
    </message>
    <message>
        <source>Device or file busy</source>
        <translation>Dispositivo o archivo ocupado</translation>
    </message>
    <message>
        <source>File in use</source>
        <translation>Archivo en uso</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Memoria insuficiente</translation>
    </message>
    <message>
        <source>Cannot move across file systems</source>
        <translation>No se puede mover entre sistemas de archivos</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>No se encuentra el dispositivo</translation>
    </message>
    <message>
        <source>Network file no longer available</source>
        <translation>El archivo de red ya no está disponible</translation>
    </message>
    <message>
        <source>System error %1</source>
        <translation>Error del sistema %1</translation>
    </message>
</context>
</TS>
