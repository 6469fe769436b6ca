<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BatchRun</name>
    <message>
        <source>no work folder can be made in %1</source>
        <translation>in %1 kann kein Arbeitsordner angelegt werden</translation>
    </message>
    <message>
        <source>no work folder can be made in %1: %2</source>
        <translation>in %1 kann kein Arbeitsordner angelegt werden: %2</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>der Konverter konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>not a video: the file holds plain text</source>
        <translation>kein Video: die Datei enthält nur Text</translation>
    </message>
    <message>
        <source>not an ordinary file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the converter %1 could not be started: %2</source>
        <translation>der Konverter %1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>the converter ended by signal %1</source>
        <translation>der Konverter wurde durch Signal %1 beendet</translation>
    </message>
    <message>
        <source>the file changed while it was converted</source>
        <translation>die Datei wurde während der Konvertierung verändert</translation>
    </message>
    <message>
        <source>the converter failed with exit code %1</source>
        <translation>der Konverter ist mit dem Exit-Code %1 gescheitert</translation>
    </message>
    <message>
        <source>the converter reported success but wrote nothing</source>
        <translation>der Konverter meldete Erfolg, hat aber nichts geschrieben</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>Quenlide ended before it was converted</source>
        <translation>Quenlide wurde beendet, bevor sie konvertiert wurde</translation>
    </message>
</context>
<context>
    <name>ConverterCauses</name>
    <message>
        <source>the file is damaged</source>
        <translation>die Datei ist beschädigt</translation>
    </message>
    <message>
        <source>the file holds no picture or sound</source>
        <translation>die Datei enthält weder Bild noch Ton</translation>
    </message>
    <message>
        <source>a codec the converter lacks</source>
        <translation>ein Codec, der dem Konverter fehlt</translation>
    </message>
    <message>
        <source>no permission to read it</source>
        <translation>keine Berechtigung, sie zu lesen</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>die Datei ist nicht vorhanden</translation>
    </message>
    <message>
        <source>the file could not be read: a disk or network fault</source>
        <translation>die Datei konnte nicht gelesen werden: ein Datenträger- oder Netzwerkfehler</translation>
    </message>
    <message>
        <source>the computer ran out of memory</source>
        <translation>dem Computer ging der Arbeitsspeicher aus</translation>
    </message>
    <message>
        <source>not a video the converter can read</source>
        <translation>kein Video, das der Konverter lesen kann</translation>
    </message>
</context>
<context>
    <name>ConverterSandbox</name>
    <message>
        <source>the converter could not load its library %1: Quenlide&apos;s sandbox does not allow the converter to read it</source>
        <translation>der Konverter konnte seine Bibliothek %1 nicht laden: Quenlides Sandbox erlaubt dem Konverter nicht, sie zu lesen</translation>
    </message>
</context>
<context>
    <name>DesktopSession</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
</context>
<context>
    <name>DesktopWorkReporter</name>
    <message>
        <source>1 video converted</source>
        <translation>1 Video konvertiert</translation>
    </message>
    <message numerus="yes">
        <source>%n videos converted</source>
        <translation>
            <numerusform>%n Video konvertiert</numerusform>
            <numerusform>%n Videos konvertiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 could not be converted</source>
        <translation>
            <numerusform>%n von %1 konnte nicht konvertiert werden</numerusform>
            <numerusform>%n von %1 konnten nicht konvertiert werden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files saved to %2</source>
        <translation>
            <numerusform>%n von %1 Dateien in %2 gespeichert</numerusform>
            <numerusform>%n von %1 Dateien in %2 gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file saved to %1</source>
        <translation>1 Datei in %1 gespeichert</translation>
    </message>
    <message numerus="yes">
        <source>%n files saved to %1</source>
        <translation>
            <numerusform>%n Datei in %1 gespeichert</numerusform>
            <numerusform>%n Dateien in %1 gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>Converting videos</source>
        <translation>Videos werden konvertiert</translation>
    </message>
    <message>
        <source>Saving videos</source>
        <translation>Videos werden gespeichert</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>at line %1</source>
        <translation>in Zeile %1</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an %1</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Programmfehler</translation>
    </message>
</context>
<context>
    <name>InputAdders</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen – mit Strg oder Umschalt mehrere Dateien auswählen</translation>
    </message>
    <message>
        <source>Windows Media Video Files (*.wmv)</source>
        <translation>Windows-Media-Video-Dateien (*.wmv)</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Dateiendung der zu ladenden Dateien eingeben:<byte value="xd"/><byte value="xd"/>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder to add:</source>
        <translation>Bitte den hinzuzufügenden Ordner auswählen:</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Möchten Sie den Ordner öffnen, in dem diese Beispieldateien liegen (um sie sich anzusehen, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
    <message>
        <source>1 file or folder was not added: its name is not valid UTF-8 text (a folder is left out with all it holds). Rename it to add it.</source>
        <translation>1 Datei oder Ordner wurde nicht hinzugefügt: Der Name ist kein gültiger UTF-8-Text (ein Ordner bleibt mit seinem ganzen Inhalt draußen). Benennen Sie ihn um, um ihn hinzuzufügen.</translation>
    </message>
    <message numerus="yes">
        <source>%n files or folders were not added: their names are not valid UTF-8 text (a folder is left out with all it holds). Rename them to add them.</source>
        <translation>
            <numerusform>%n Datei oder Ordner wurde nicht hinzugefügt: Der Name ist kein gültiger UTF-8-Text (ein Ordner bleibt mit seinem ganzen Inhalt draußen). Benennen Sie ihn um, um ihn hinzuzufügen.</numerusform>
            <numerusform>%n Dateien oder Ordner wurden nicht hinzugefügt: Ihre Namen sind kein gültiger UTF-8-Text (ein Ordner bleibt mit seinem ganzen Inhalt draußen). Benennen Sie sie um, um sie hinzuzufügen.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InputList</name>
    <message>
        <source>Waiting to be converted</source>
        <translation>Wartet auf die Konvertierung</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Wird konvertiert</translation>
    </message>
    <message>
        <source>Converting: %1 %</source>
        <translation>Wird konvertiert: %1 %</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Konvertiert</translation>
    </message>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Nur teilweise konvertiert: %1</translation>
    </message>
    <message>
        <source>Not converted: %1</source>
        <translation>Nicht konvertiert: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Ein Doppelklick auf einen Eintrag entfernt ihn. Trennlinie nach rechts aus dem Fenster ziehen, um die vollständigen Namen zu sehen.</translation>
    </message>
    <message>
        <source>Files to convert</source>
        <translation>Zu konvertierende Dateien</translation>
    </message>
    <message>
        <source>Add WMV File(s)</source>
        <translation>WMV-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All WMV File(s) In Folder</source>
        <translation>WMV-Dateien eines Ordners hinzufügen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Konvertierung starten</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Fortschritt der Konvertierung</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Failed to convert.</source>
        <translation>Konvertierung fehlgeschlagen.</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <translation>
            <numerusform>%n von %1 Dateien konnte nicht konvertiert werden.</numerusform>
            <numerusform>%n von %1 Dateien konnten nicht konvertiert werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>What the converter said is in %1.</source>
        <translation>Die Meldungen des Konverters stehen in %1.</translation>
    </message>
    <message>
        <source>File %1 of %2</source>
        <translation>Datei %1 von %2</translation>
    </message>
    <message>
        <source>%1, %2 %</source>
        <translation>%1, %2 %</translation>
    </message>
    <message>
        <source>%1, less than a minute left</source>
        <translation>%1, noch weniger als eine Minute</translation>
    </message>
    <message>
        <source>%1, about a minute left</source>
        <translation>%1, noch etwa eine Minute</translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n minutes left</source>
        <translation>
            <numerusform>%1, noch etwa %n Minute</numerusform>
            <numerusform>%1, noch etwa %n Minuten</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n hours left</source>
        <translation>
            <numerusform>%1, noch etwa %n Stunde</numerusform>
            <numerusform>%1, noch etwa %n Stunden</numerusform>
        </translation>
    </message>
    <message>
        <source> WMV File(s)</source>
        <translation> WMV-Datei(en)</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files were converted only in part.</source>
        <translation>
            <numerusform>%n von %1 Dateien wurde nur teilweise konvertiert.</numerusform>
            <numerusform>%n von %1 Dateien wurden nur teilweise konvertiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>today at %1</source>
        <translation>heute um %1</translation>
    </message>
    <message>
        <source>yesterday at %1</source>
        <translation>gestern um %1</translation>
    </message>
    <message>
        <source>on %1 at %2</source>
        <translation>am %1 um %2</translation>
    </message>
    <message numerus="yes">
        <source>Quenlide ended before it could show %n converted videos (of %1 files, started %2). Show them now?</source>
        <translation>
            <numerusform>Quenlide wurde beendet, bevor es %n konvertiertes Video zeigen konnte (von %1 Dateien, begonnen %2). Jetzt zeigen?</numerusform>
            <numerusform>Quenlide wurde beendet, bevor es %n konvertierte Videos zeigen konnte (von %1 Dateien, begonnen %2). Jetzt zeigen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PartialConversion</name>
    <message>
        <source>converted %1 of %2; the file ends early, as an interrupted download or a damaged file does</source>
        <translation>%1 von %2 konvertiert; die Datei endet vorzeitig, wie ein abgebrochener Download oder eine beschädigte Datei</translation>
    </message>
    <message>
        <source>converted %1 of %2</source>
        <translation>%1 von %2 konvertiert</translation>
    </message>
    <message>
        <source>the file ends early, as an interrupted download or a damaged file does</source>
        <translation>die Datei endet vorzeitig, wie ein abgebrochener Download oder eine beschädigte Datei</translation>
    </message>
</context>
<context>
    <name>PlayerControls</name>
    <message>
        <source>Play</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Cannot play</source>
        <translation>Nicht abspielbar</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>PlayerWidget</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>Die Datei kann nicht abgespielt werden.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Please wait.. </source>
        <translation>Bitte warten … </translation>
    </message>
</context>
<context>
    <name>ResultSaver</name>
    <message>
        <source>Saving %1 was stopped.</source>
        <translation>Das Speichern von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2; the folder allows no new file, and %3</source>
        <translation>%1 kann nicht geschrieben werden: %2; der Ordner erlaubt keine neue Datei, und %3</translation>
    </message>
    <message>
        <source>a link there is not written through.</source>
        <translation>durch eine Verknüpfung an dieser Stelle wird nicht geschrieben.</translation>
    </message>
    <message>
        <source>what is there is not an ordinary file.</source>
        <translation>was dort liegt, ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>the file there is the converted file itself.</source>
        <translation>die Datei dort ist die konvertierte Datei selbst.</translation>
    </message>
    <message>
        <source>the file there has other names (hard links).</source>
        <translation>die Datei dort hat weitere Namen (harte Verknüpfungen).</translation>
    </message>
    <message>
        <source> The file was being written in place, as the folder allows no new file, and is now incomplete.</source>
        <translation> Die Datei wurde an Ort und Stelle überschrieben, da der Ordner keine neue Datei erlaubt, und ist nun unvollständig.</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Cannot replace %1: a folder of that name exists.</source>
        <translation>%1 kann nicht ersetzt werden: Ein Ordner dieses Namens ist vorhanden.</translation>
    </message>
    <message>
        <source>Permission denied: %1</source>
        <translation>Zugriff verweigert: %1</translation>
    </message>
    <message>
        <source>%1 is the converted file itself; it was left as it is.</source>
        <translation>%1 ist die konvertierte Datei selbst; sie wurde nicht verändert.</translation>
    </message>
</context>
<context>
    <name>ResultsModel</name>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Nur teilweise konvertiert: %1</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Save Result(s) To This Folder</source>
        <translation>Ergebnis(se) in diesem Ordner speichern</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt; Back</source>
        <translation>&lt; Zurück</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Ergebnisse speichern</translation>
    </message>
    <message>
        <source>Converted files</source>
        <translation>Konvertierte Dateien</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Output folder not exists.</source>
        <translation>Der Zielordner ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte einen Ordner auswählen:</translation>
    </message>
</context>
<context>
    <name>RunRecord</name>
    <message>
        <source>its converted video was changed or removed after Quenlide ended</source>
        <translation>ihr konvertiertes Video wurde verändert oder entfernt, nachdem Quenlide beendet wurde</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Cannot save the setting &quot;%1&quot; to %2.</source>
        <translation>Die Einstellung „%1“ kann nicht in %2 gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>Hide this at next startup</source>
        <translation>Beim nächsten Start nicht mehr anzeigen</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Vorgang nicht zulässig</translation>
    </message>
    <message>
        <source>File or path not found</source>
        <translation>Datei oder Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Path not found: a part of it is not a folder</source>
        <translation>Pfad nicht gefunden: Ein Teil davon ist kein Ordner</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>Ist ein Ordner</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Datei ist bereits vorhanden</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Schreibgeschütztes Dateisystem</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele geöffnete Dateien</translation>
    </message>
    <message>
        <source>Too many open files in the system</source>
        <translation>Zu viele geöffnete Dateien im System</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>Ein-/Ausgabefehler des Geräts</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Dateiname zu lang</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Verknüpfungen</translation>
    </message>
    <message>
        <source>Device or file busy</source>
        <translation>Gerät oder Datei belegt</translation>
    </message>
    <message>
        <source>File in use</source>
        <translation>Datei wird verwendet</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Cannot move across file systems</source>
        <translation>Verschieben zwischen Dateisystemen nicht möglich</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>Gerät nicht gefunden</translation>
    </message>
    <message>
        <source>Network file no longer available</source>
        <translation>Netzwerkdatei nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>System error %1</source>
        <translation>Systemfehler %1</translation>
    </message>
</context>
</TS>
