<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Archive_T</name>
    <message>
        <source>新建档案</source>
        <translation>New archive</translation>
    </message>
    <message>
        <source>档案名称</source>
        <translation>Archive name</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
</context>
<context>
    <name>Charts</name>
    <message>
        <source>%1 个读数，每柱 %2 个：各组正常、偏高、偏低读数中的最大值</source>
        <translation>%1 readings, %2 to a bar: the largest normal, high and low reading of each group</translation>
    </message>
    <message>
        <source>%1 个读数，每点 %2 个的平均值；细线为各组最小值和最大值</source>
        <translation>%1 readings, %2 to a point: each group&apos;s average; thin lines through its smallest and largest</translation>
    </message>
</context>
<context>
    <name>CodeTables</name>
    <message>
        <source>硬度制</source>
        <translation>Hardness scale</translation>
    </message>
    <message>
        <source>强度制</source>
        <translation>Strength scale</translation>
    </message>
    <message>
        <source>钢和铸钢</source>
        <translation>Steel and cast steel</translation>
    </message>
    <message>
        <source>合金工具钢</source>
        <translation>Alloy tool steel</translation>
    </message>
    <message>
        <source>不锈钢</source>
        <translation>Stainless steel</translation>
    </message>
    <message>
        <source>锻钢</source>
        <translation>Forged steel</translation>
    </message>
    <message>
        <source>铸铅合金</source>
        <translation>Cast lead alloy</translation>
    </message>
    <message>
        <source>铜锌合金</source>
        <translation>Copper-zinc alloy</translation>
    </message>
    <message>
        <source>铜锡合金</source>
        <translation>Copper-tin alloy</translation>
    </message>
    <message>
        <source>灰铸铁</source>
        <translation>Grey cast iron</translation>
    </message>
    <message>
        <source>球墨铸铁</source>
        <translation>Nodular cast iron</translation>
    </message>
    <message>
        <source>纯铜</source>
        <translation>Pure copper</translation>
    </message>
    <message>
        <source>高碳钢</source>
        <translation>High-carbon steel</translation>
    </message>
    <message>
        <source>铬钢</source>
        <translation>Chromium steel</translation>
    </message>
    <message>
        <source>铬钒钢</source>
        <translation>Chromium-vanadium steel</translation>
    </message>
    <message>
        <source>铬镍钢</source>
        <translation>Chromium-nickel steel</translation>
    </message>
    <message>
        <source>铬钼钢</source>
        <translation>Chromium-molybdenum steel</translation>
    </message>
    <message>
        <source>铬镍钼钢</source>
        <translation>Chromium-nickel-molybdenum steel</translation>
    </message>
    <message>
        <source>铬锰硅钢</source>
        <translation>Chromium-manganese-silicon steel</translation>
    </message>
    <message>
        <source>超高强度钢</source>
        <translation>Ultra-high-strength steel</translation>
    </message>
    <message>
        <source>D型探头</source>
        <translation>Type D probe</translation>
    </message>
    <message>
        <source>DC型探头</source>
        <translation>Type DC probe</translation>
    </message>
    <message>
        <source>DL型探头</source>
        <translation>Type DL probe</translation>
    </message>
    <message>
        <source>D15型探头</source>
        <translation>Type D15 probe</translation>
    </message>
    <message>
        <source>G型探头</source>
        <translation>Type G probe</translation>
    </message>
    <message>
        <source>C型探头</source>
        <translation>Type C probe</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Downward</translation>
    </message>
    <message>
        <source>斜下</source>
        <translation>Obliquely downward</translation>
    </message>
    <message>
        <source>水平</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>斜上</source>
        <translation>Obliquely upward</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Upward</translation>
    </message>
</context>
<context>
    <name>DFUMain</name>
    <message>
        <source>DFUMain</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>Open Upgrade File</source>
        <translation>Open upgrade file</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect device</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>GOTO bootloader</source>
        <translation>Go to bootloader</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>DataTable</name>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>日期时间</source>
        <translation>Date and time</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>标记误差大数据</source>
        <translation>Mark readings with large error</translation>
    </message>
    <message>
        <source>标记其他测量类型数据</source>
        <translation>Mark readings of another measurement type</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>撤销标记</source>
        <translation>Unmark</translation>
    </message>
    <message>
        <source>撤销全部标记</source>
        <translation>Unmark all</translation>
    </message>
    <message>
        <source>删除被标记的数据</source>
        <translation>Delete marked readings</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>Delete data</translation>
    </message>
    <message>
        <source>S.Dev</source>
        <translation>Range</translation>
    </message>
    <message numerus="yes">
        <source>要从测量“%1”中删除 %n 个读数吗？删除后无法恢复。</source>
        <translation>
            <numerusform>Delete %n reading from measurement &quot;%1&quot;? It cannot be restored.</numerusform>
            <numerusform>Delete %n readings from measurement &quot;%1&quot;? They cannot be restored.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DeviceController</name>
    <message>
        <source>仪器已断开连接</source>
        <translation>The instrument was disconnected</translation>
    </message>
    <message>
        <source>已自动连接仪器（%1）</source>
        <translation>Instrument connected automatically (%1)</translation>
    </message>
    <message>
        <source>正在写入设置...</source>
        <translation>Writing the settings...</translation>
    </message>
    <message>
        <source>设置已写入仪器</source>
        <translation>Settings written to the instrument</translation>
    </message>
    <message>
        <source>编号 </source>
        <translation>No. </translation>
    </message>
</context>
<context>
    <name>DeviceFeedback</name>
    <message>
        <source>仪器发送的屏幕图片尺寸过大，已拒绝</source>
        <translation>The screen picture the instrument sent is too large; refused</translation>
    </message>
    <message>
        <source>仪器发送的屏幕图片无法识别，已丢弃</source>
        <translation>The screen picture the instrument sent is no picture; dropped</translation>
    </message>
    <message>
        <source>仪器发送的屏幕图片不完整，已丢弃</source>
        <translation>The screen picture the instrument sent did not arrive whole; dropped</translation>
    </message>
    <message>
        <source>未找到仪器：没有 USB 标识为 %1 的串口。请检查仪器是否已连接并开机。</source>
        <translation>No instrument found: no serial port has the USB identifiers %1. Check that the instrument is plugged in and switched on.</translation>
    </message>
    <message>
        <source>串口 %1 已被其他程序占用，请关闭该程序后再连接。</source>
        <translation>The port %1 is held by another program. Close that program, then connect again.</translation>
    </message>
    <message>
        <source>无法打开串口 %1。</source>
        <translation>Cannot open the port %1.</translation>
    </message>
    <message>
        <source>没有访问串口的权限，请按说明文件安装 udev 规则。</source>
        <translation>No permission to access the serial port. Please install the udev rule as the documentation describes.</translation>
    </message>
    <message>
        <source>仪器已断开：串口 %1 不存在。请重新连接仪器。</source>
        <translation>The instrument is gone: the port %1 does not exist. Plug the instrument in again.</translation>
    </message>
    <message>
        <source>无法打开串口 %1：%2</source>
        <translation>Cannot open the port %1: %2</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>Hardness/Strength</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>Impact direction</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>Impact count</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>阈值上限</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>阈值下限</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>仪器没有接受这些设置：%1</source>
        <translation>The instrument did not take these settings: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>读取到的记录保存在档案“%1”中。</source>
        <translation>The records read are kept in the archive &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>这些设置没有写入（没有值，或与硬度/强度、材料、单位不符）：%1</source>
        <translation>These settings were not written (no value, or they do not go with the hardness/strength, material or unit): %1</translation>
    </message>
    <message>
        <source>仪器未连接：串口 %1 不存在。请连接仪器并开机。</source>
        <translation>The instrument is not connected: the port %1 does not exist. Plug the instrument in and switch it on.</translation>
    </message>
</context>
<context>
    <name>ExcelExport</name>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>Hardness/Strength</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>Impact device</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>Impact direction</translation>
    </message>
    <message>
        <source>上限阈值</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>下限阈值</source>
        <translation>Lower limit</translation>
    </message>
</context>
<context>
    <name>FormExport</name>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Excel 工作簿：全部档案，每个档案一张工作表。</source>
        <translation>Excel workbook: all archives, one worksheet each.</translation>
    </message>
    <message>
        <source>PDF 测试报告：当前测量“%1”。</source>
        <translation>PDF test report: the current measurement &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>PDF 测试报告：当前测量。尚未选择测量，请先在左侧选择一个。</source>
        <translation>PDF test report: the current measurement. No measurement is selected; select one on the left first.</translation>
    </message>
    <message>
        <source>保存到 %1（文件名为导出时间）</source>
        <translation>Saved in %1 (named by the time of the export)</translation>
    </message>
</context>
<context>
    <name>FormNewTable</name>
    <message>
        <source>新建档案</source>
        <translation>New archive</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FormReadDevData</name>
    <message>
        <source>读取数据</source>
        <translation>Read data</translation>
    </message>
    <message>
        <source>从以下编号开始和结束读取</source>
        <translation>Read from the start number to the end number below</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FormRename</name>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>HTZ-710 里氏硬度计</source>
        <translation>HTZ-710 Leeb Hardness Tester</translation>
    </message>
    <message>
        <source> 打开</source>
        <translation> Open</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>读取数据</source>
        <translation>Read data</translation>
    </message>
    <message>
        <source>读取图片</source>
        <translation>Read pictures</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>设定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>固件升级</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>硬度/强度</source>
        <translation>Hardness/Strength</translation>
    </message>
    <message>
        <source> 请选择</source>
        <translation> Please choose</translation>
    </message>
    <message>
        <source>测量材料</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>Impact device</translation>
    </message>
    <message>
        <source>冲击方向</source>
        <translation>Impact direction</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>Impact count</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    impacts</translation>
    </message>
    <message>
        <source>阈值上限</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>阈值下限</source>
        <translation>Lower limit</translation>
    </message>
    <message>
        <source>记录一些备注信息....</source>
        <translation>Enter remarks here...</translation>
    </message>
    <message>
        <source>读取设置</source>
        <translation>Read settings</translation>
    </message>
    <message>
        <source>写入设备</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>未连接设备</source>
        <translation>Device not connected</translation>
    </message>
    <message>
        <source> 数据</source>
        <translation> Data</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source> 折线图</source>
        <translation> Line chart</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line chart</translation>
    </message>
    <message>
        <source>页</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>测量图片</source>
        <translation>Measurement picture</translation>
    </message>
    <message>
        <source>暂无图片显示，快去导入图片吧</source>
        <translation>No picture yet. Import one!</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>Import picture</translation>
    </message>
    <message>
        <source> 测量值：</source>
        <translation> Value: </translation>
    </message>
    <message>
        <source> 测量次数：</source>
        <translation> Readings: </translation>
    </message>
    <message>
        <source>-/-</source>
        <translation>-/-</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>读取全部数据</source>
        <translation>Read all data</translation>
    </message>
    <message>
        <source>从编号开始..</source>
        <translation>From number...</translation>
    </message>
    <message>
        <source>读取全部图片</source>
        <translation>Read all pictures</translation>
    </message>
    <message>
        <source>图片缓冲区</source>
        <translation>Picture buffer</translation>
    </message>
    <message>
        <source>请先连接设备</source>
        <translation>Please connect the device first</translation>
    </message>
    <message>
        <source>已连接设备</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>从设备读取图片，可能需要比较长的等待时间，是否继续？</source>
        <translation>Reading pictures from the device may take a long time. Continue?</translation>
    </message>
    <message>
        <source>缓冲区没有数据，请先从设备上读取。</source>
        <translation>The picture buffer is empty. Please read the pictures from the device first.</translation>
    </message>
    <message>
        <source>读取图片完成，是否自动同步到“从设备上传”的数据表？</source>
        <translation>Pictures read. Sync them to the &quot;Uploaded from device&quot; archives now?</translation>
    </message>
    <message>
        <source>或者自行通过右键同步</source>
        <translation>Otherwise sync them later from the right-click menu.</translation>
    </message>
    <message>
        <source>从设备上传</source>
        <translation>Uploaded from device </translation>
    </message>
    <message>
        <source>无法创建文件，请使用管理员权限运行程序。</source>
        <translation>Cannot create the file. Please check the write permission or run the program with administrator rights.</translation>
    </message>
    <message>
        <source>无法启动固件升级程序：%1</source>
        <translation>Cannot start the firmware upgrade program: %1</translation>
    </message>
    <message>
        <source>data Files</source>
        <translation>Data files</translation>
    </message>
    <message>
        <source>保存数据到文件</source>
        <translation>Save data to file</translation>
    </message>
    <message>
        <source>打开数据文件</source>
        <translation>Open data file</translation>
    </message>
    <message>
        <source>无法打开数据文件，文件已损坏或格式不符。</source>
        <translation>Cannot open the data file. The file is damaged or has the wrong format.</translation>
    </message>
    <message>
        <source>是否清空现有列表数据？</source>
        <translation>Clear the archives already in the list?</translation>
    </message>
    <message>
        <source>导出数据</source>
        <translation>Export data</translation>
    </message>
    <message>
        <source>无法打开文件夹：%1</source>
        <translation>Cannot open the folder: %1</translation>
    </message>
    <message>
        <source>新建档案</source>
        <translation>New archive</translation>
    </message>
    <message>
        <source>新建测量</source>
        <translation>New measurement</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>同步信息到测量</source>
        <translation>Sync settings to measurement</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>导出excel文件</source>
        <translation>Export Excel file</translation>
    </message>
    <message>
        <source>导出PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>同步图片数据</source>
        <translation>Sync pictures</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>Delete data</translation>
    </message>
    <message>
        <source>请选择需要同步的list数据</source>
        <translation>Please select the measurement to sync.</translation>
    </message>
    <message>
        <source>同步完成</source>
        <translation>Sync complete</translation>
    </message>
    <message>
        <source>请选择需要导出的list数据</source>
        <translation>Please select the measurement to export.</translation>
    </message>
    <message>
        <source>同步图片会根据编号名字同步，如果已存在数据则覆盖，是否继续？</source>
        <translation>Pictures are matched to measurements by number; existing pictures are replaced. Continue?</translation>
    </message>
    <message>
        <source>图片同步完成</source>
        <translation>Picture sync complete</translation>
    </message>
    <message>
        <source>设置无法读取，没有生效。</source>
        <translation>The settings could not be read and were not applied.</translation>
    </message>
    <message>
        <source>未保存的数据</source>
        <translation>Unsaved data</translation>
    </message>
    <message>
        <source>档案中有尚未保存的修改。关闭前是否保存？</source>
        <translation>The archives have changes that are not saved. Save them before closing?</translation>
    </message>
    <message>
        <source>上次未正常结束时留下的未保存数据无法读取，已丢弃。</source>
        <translation>The unsaved data left when the program last ended abnormally could not be read and has been discarded.</translation>
    </message>
    <message>
        <source>恢复数据</source>
        <translation>Restore data</translation>
    </message>
    <message>
        <source>程序上次没有正常结束，留下了未保存的数据：%1 个档案，%2 次测量。是否恢复？</source>
        <translation>The program did not end normally last time and left unsaved data: %1 archive(s), %2 measurement(s). Restore it?</translation>
    </message>
    <message>
        <source>测量的图片太大：这样保存的文件将无法再打开。请删除或换小一些图片后再保存。</source>
        <translation>The measurements&apos; pictures are too large: a file saved with them could not be opened again. Delete some pictures or use smaller ones, then save again.</translation>
    </message>
    <message>
        <source>无法打开数据文件：文件中的图片太大，打开它需要的内存超过了允许的范围。</source>
        <translation>Cannot open the data file: its pictures are too large, opening it would need more memory than allowed.</translation>
    </message>
    <message>
        <source>没有同步任何图片。</source>
        <translation>No picture was synchronised.</translation>
    </message>
    <message>
        <source>%1 张图片无法读取，对应测量的图片没有改变。</source>
        <translation>%1 picture(s) could not be read; the pictures of their measurements are unchanged.</translation>
    </message>
    <message>
        <source>请先在列表中选择一个档案：图片同步到它的测量中。</source>
        <translation>Select an archive in the list first: the pictures go to its measurements.</translation>
    </message>
    <message>
        <source>所选档案中没有以图片编号命名的测量。</source>
        <translation>The selected archive has no measurement named after a picture number.</translation>
    </message>
    <message>
        <source>S.Dev</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>已打开 %1</source>
        <translation>Opened %1</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <source>文件已导出，但没有找到能打开它的程序：
%1</source>
        <translation>The file was exported, but no program was found to open it:
%1</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open its folder</translation>
    </message>
    <message>
        <source>设备上没有图片！</source>
        <translation>There are no pictures on the device!</translation>
    </message>
    <message>
        <source>已读取仪器设置</source>
        <translation>Settings read from the instrument</translation>
    </message>
    <message>
        <source>请先读取仪器设置或选择硬度/强度，再写入设备。</source>
        <translation>Read the instrument&apos;s settings or choose hardness or strength before writing to the instrument.</translation>
    </message>
    <message>
        <source>正在从仪器读取数据，现在升级固件会中断读取。是否继续？</source>
        <translation>Data is being read from the instrument; a firmware upgrade now interrupts it. Continue?</translation>
    </message>
    <message>
        <source>找不到数据文件 %1</source>
        <translation>Data file not found: %1</translation>
    </message>
    <message>
        <source>已自动连接仪器（%1），已读取仪器设置</source>
        <translation>Instrument connected automatically (%1); settings read</translation>
    </message>
    <message>
        <source>还没有从设备读取设置，没有可同步的信息。请先连接设备并点击“读取设置”。</source>
        <translation>No settings have been read from the instrument yet, so there is nothing to synchronise. Connect the instrument and click &quot;Read settings&quot; first.</translation>
    </message>
    <message>
        <source>正在从仪器读取数据，关闭窗口会中断读取。是否关闭？</source>
        <translation>Data is being read from the instrument; closing the window interrupts it. Close anyway?</translation>
    </message>
    <message>
        <source>档案中有尚未保存的修改。清空列表前是否保存？</source>
        <translation>The archives have changes that are not saved. Save them before clearing the list?</translation>
    </message>
    <message>
        <source>实时读数 %1 已记入新测量“%2”（档案“%3”）</source>
        <translation>Live reading %1 went into the new measurement &quot;%2&quot; (archive &quot;%3&quot;)</translation>
    </message>
    <message>
        <source>实时读数 %1 已记入“%2”</source>
        <translation>Live reading %1 went into &quot;%2&quot;</translation>
    </message>
    <message numerus="yes">
        <source>已从测量“%1”中删除 %n 个读数</source>
        <translation>
            <numerusform>Deleted %n reading from measurement &quot;%1&quot;</numerusform>
            <numerusform>Deleted %n readings from measurement &quot;%1&quot;</numerusform>
        </translation>
    </message>
    <message>
        <source>已恢复上次未正常结束时未保存的数据：%1 个档案，%2 次测量</source>
        <translation>Restored the unsaved data left when the program last ended abnormally: %1 archive(s), %2 measurement(s)</translation>
    </message>
    <message numerus="yes">
        <source>要删除测量“%1”（%n 个读数）吗？删除后无法恢复。</source>
        <translation>
            <numerusform>Delete measurement &quot;%1&quot; (%n reading)? It cannot be restored.</numerusform>
            <numerusform>Delete measurement &quot;%1&quot; (%n readings)? It cannot be restored.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>要删除档案“%1”及其中的 %n 个测量吗？删除后无法恢复。</source>
        <translation>
            <numerusform>Delete archive &quot;%1&quot; and its %n measurement? It cannot be restored.</numerusform>
            <numerusform>Delete archive &quot;%1&quot; and its %n measurements? They cannot be restored.</numerusform>
        </translation>
    </message>
    <message>
        <source>已删除档案“%1”</source>
        <translation>Deleted archive &quot;%1&quot;</translation>
    </message>
    <message>
        <source>已删除测量“%1”</source>
        <translation>Deleted measurement &quot;%1&quot;</translation>
    </message>
    <message>
        <source>名称不能为空。</source>
        <translation>The name cannot be empty.</translation>
    </message>
    <message>
        <source>设置栏显示的是测量“%1”的设置</source>
        <translation>The panel shows the settings of measurement &quot;%1&quot;</translation>
    </message>
    <message>
        <source>设置栏显示的是仪器的设置（最后一次读取的）</source>
        <translation>The panel shows the instrument&apos;s settings (as last read)</translation>
    </message>
    <message>
        <source>设置栏显示的是仪器的设置：尚未从仪器读取</source>
        <translation>The panel shows the instrument&apos;s settings: not read from the instrument yet</translation>
    </message>
    <message>
        <source>仪器校验</source>
        <translation>Verify</translation>
    </message>
</context>
<context>
    <name>Measurement_T</name>
    <message>
        <source>新建测量</source>
        <translation>New measurement</translation>
    </message>
    <message>
        <source>测量名称   </source>
        <translation>Name          </translation>
    </message>
    <message>
        <source>测量时间   </source>
        <translation>Time          </translation>
    </message>
    <message>
        <source>数据数量   </source>
        <translation>Readings      </translation>
    </message>
    <message>
        <source>硬度/强度制</source>
        <translation>Scale         </translation>
    </message>
    <message>
        <source>测量材料   </source>
        <translation>Material      </translation>
    </message>
    <message>
        <source>测量单位   </source>
        <translation>Unit          </translation>
    </message>
    <message>
        <source>冲击装置   </source>
        <translation>Impact device </translation>
    </message>
    <message>
        <source>冲击方向   </source>
        <translation>Direction     </translation>
    </message>
    <message>
        <source>上限阈值   </source>
        <translation>Upper limit   </translation>
    </message>
    <message>
        <source>下限阈值   </source>
        <translation>Lower limit   </translation>
    </message>
    <message>
        <source>实时测量</source>
        <translation>Live measurement</translation>
    </message>
</context>
<context>
    <name>NavButton</name>
    <message>
        <source>菜单按钮</source>
        <translation>Menu button</translation>
    </message>
</context>
<context>
    <name>PdfReport</name>
    <message>
        <source>Test Report</source>
        <translation>Test Report</translation>
    </message>
    <message>
        <source>测量材料:</source>
        <translatorcomment>Trailing spaces wanted: the report puts the values of its settings block this label&apos;s width plus a small gap to the right, so it must be wider than the longest label.</translatorcomment>
        <translation>Material:          </translation>
    </message>
    <message>
        <source>project</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>Company name: </source>
        <translation>Company name: </translation>
    </message>
    <message>
        <source>Testing User: </source>
        <translation>Tester: </translation>
    </message>
    <message>
        <source>First Reading date: </source>
        <translation>First reading date: </translation>
    </message>
    <message>
        <source>测量次数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>测量日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>单位:</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>冲击装置:</source>
        <translation>Impact device:</translation>
    </message>
    <message>
        <source>冲击方向:</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>最大值:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>最小值:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>平均值:</source>
        <translation>Average:</translation>
    </message>
    <message>
        <source>上限阈值:</source>
        <translation>Upper limit:</translation>
    </message>
    <message>
        <source>下限阈值:</source>
        <translation>Lower limit:</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line chart</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>S.Dev:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>硬度/强度:</source>
        <translation>Hardness/strength:</translation>
    </message>
    <message>
        <source>第 %1 页，共 %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>%1（统计 %2 个有效值）</source>
        <translation>%1 (%2 valid, in the statistics)</translation>
    </message>
</context>
<context>
    <name>PictureDownload</name>
    <message>
        <source>正在检索编号</source>
        <translation>Searching for picture no. </translation>
    </message>
    <message>
        <source> 的图片</source>
        <translation>...</translation>
    </message>
    <message>
        <source>正在读取编号%1 的图片（第 %2 张）</source>
        <translation>Reading picture no. %1 (picture %2)...</translation>
    </message>
    <message>
        <source>正在重新读取编号%1 的图片</source>
        <translation>Reading picture no. %1 again...</translation>
    </message>
</context>
<context>
    <name>PicturePanel</name>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save picture</translation>
    </message>
    <message>
        <source>打开图像文件.</source>
        <translation>Open image file</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>保存到图像文件</source>
        <translation>Save to image file</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Image file</translation>
    </message>
    <message>
        <source>图片 %1 有 %2 × %3 像素，已缩小为 %4 × %5 像素后导入。</source>
        <translation>The picture %1 has %2 × %3 pixels; it was scaled down to %4 × %5 pixels and imported.</translation>
    </message>
    <message>
        <source>图片 %1 有 %2 × %3 像素，太大，无法导入。测量的图片没有改变。</source>
        <translation>The picture %1 has %2 × %3 pixels, too many to import. The measurement&apos;s picture is unchanged.</translation>
    </message>
    <message>
        <source>无法读取 %1：它不是能读取的 BMP、JPEG 或 PNG 图片。测量的图片没有改变。</source>
        <translation>Cannot read %1: it is not a readable BMP, JPEG or PNG picture. The measurement&apos;s picture is unchanged.</translation>
    </message>
    <message>
        <source>数据删除提示</source>
        <translation>Delete data</translation>
    </message>
    <message>
        <source>要删除测量“%1”的图片吗？删除后无法恢复。</source>
        <translation>Delete the picture of measurement &quot;%1&quot;? It cannot be restored.</translation>
    </message>
</context>
<context>
    <name>RecordDownload</name>
    <message>
        <source>从设备上传</source>
        <translation>Uploaded from device </translation>
    </message>
    <message>
        <source>（不完整）</source>
        <translation> (incomplete)</translation>
    </message>
    <message>
        <source>正在读取第</source>
        <translation>Reading record </translation>
    </message>
    <message>
        <source>条数据</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>ReferenceBlockDialog</name>
    <message>
        <source>标准块</source>
        <translation>Reference block</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>标准值</source>
        <translation>Certified value</translation>
    </message>
    <message>
        <source>允差 ±</source>
        <translation>Tolerance ±</translation>
    </message>
    <message>
        <source>离散限值</source>
        <translation>Spread limit</translation>
    </message>
    <message>
        <source>证书有效期至</source>
        <translation>Certificate due</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>请填写标准块编号。</source>
        <translation>Enter the block&apos;s identifier.</translation>
    </message>
    <message>
        <source>标准值和允差须大于 0。</source>
        <translation>The certified value and the tolerance must be greater than 0.</translation>
    </message>
</context>
<context>
    <name>SaveFileName</name>
    <message>
        <source>%1 已存在。
要替换它吗？</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>SerialThread</name>
    <message>
        <source>无效的参数</source>
        <translation>Invalid argument </translation>
    </message>
    <message>
        <source>COM口异常</source>
        <translation>COM port error </translation>
    </message>
    <message>
        <source>IO异常</source>
        <translation>I/O error </translation>
    </message>
    <message>
        <source>未知的异常COM可能已经打开</source>
        <translation>Unknown error, the COM port may already be open</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>请选择</source>
        <translation>Please choose</translation>
    </message>
    <message>
        <source>    次</source>
        <translation>    impacts</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>启动时连接指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</source>
        <translation>Connect at start to this serial device (for example the simulator&apos;s pseudo-terminal) instead of searching for the instrument by its USB identifiers.</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>path</translation>
    </message>
    <message>
        <source>未知参数：%1</source>
        <translation>Unknown argument: %1</translation>
    </message>
    <message>
        <source>启动时打开的数据文件（.dat），如同用“打开”选择了它。</source>
        <translation>An archive file (.dat) to open at start, as if chosen with &quot;Open&quot;.</translation>
    </message>
</context>
<context>
    <name>Traceability</name>
    <message>
        <source>仪器校验：无校验记录</source>
        <translation>Instrument verification: no verification recorded</translation>
    </message>
    <message>
        <source>仪器校验：%1，标准块 %2，标准值 %3 %4，平均值 %5 %4，%6</source>
        <translation>Instrument verification: %1, block %2, certified %3 %4, mean %5 %4, %6</translation>
    </message>
    <message>
        <source>软件版本：%1</source>
        <translation>Software version: %1</translation>
    </message>
    <message>
        <source>溯源信息</source>
        <translation>Traceability</translation>
    </message>
</context>
<context>
    <name>TransferWording</name>
    <message>
        <source>仪器上没有记录</source>
        <translation>The instrument holds no records</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 条记录</source>
        <translation>
            <numerusform>%1 record read</numerusform>
            <numerusform>%1 records read</numerusform>
        </translation>
    </message>
    <message>
        <source>（编号 %1 重复发送，只保留一次）</source>
        <translation> (numbers %1 were sent more than once; each is kept once)</translation>
    </message>
    <message>
        <source>仪器的回应无法读取，没有读取到记录</source>
        <translation>The instrument&apos;s answer could not be read; no records were read</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1/%2 条记录，缺少编号 %3</source>
        <translation>
            <numerusform>%1 of %2 records read; number %3 is missing</numerusform>
            <numerusform>%1 of %2 records read; numbers %3 are missing</numerusform>
        </translation>
    </message>
    <message>
        <source>没有读取到记录</source>
        <translation>No records read</translation>
    </message>
    <message>
        <source>已读取 %1/%2 条记录</source>
        <translation>%1 of %2 records read</translation>
    </message>
    <message numerus="yes">
        <source>，缺少编号 %1</source>
        <translation>
            <numerusform>; number %1 is missing</numerusform>
            <numerusform>; numbers %1 are missing</numerusform>
        </translation>
    </message>
    <message>
        <source>仪器上没有图片</source>
        <translation>The instrument holds no pictures</translation>
    </message>
    <message>
        <source>没有读取到图片</source>
        <translation>No pictures read</translation>
    </message>
    <message numerus="yes">
        <source>已读取 %1 张图片</source>
        <translation>
            <numerusform>%1 picture read</numerusform>
            <numerusform>%1 pictures read</numerusform>
        </translation>
    </message>
    <message>
        <source>已读取 %1/%2 张图片</source>
        <translation>%1 of %2 pictures read</translation>
    </message>
    <message>
        <source>，在第一张图片之前中断，仪器上可能还有图片</source>
        <translation>; stopped before the first picture, the instrument may hold pictures</translation>
    </message>
    <message>
        <source>，在编号 %1 的图片之后中断，仪器上可能还有更多图片</source>
        <translation>; stopped after picture %1, the instrument may hold more</translation>
    </message>
    <message numerus="yes">
        <source>，编号 %1 的图片没有完整读取</source>
        <translation>
            <numerusform>; the picture numbered %1 did not arrive whole</numerusform>
            <numerusform>; the pictures numbered %1 did not arrive whole</numerusform>
        </translation>
    </message>
    <message>
        <source>，另有编号没有读到的图片也缺少</source>
        <translation>; pictures whose numbers did not come through are missing too</translation>
    </message>
    <message numerus="yes">
        <source>，编号 %1 的图片不是可以显示的图片，或尺寸过大，已拒绝</source>
        <translation>
            <numerusform>; the picture numbered %1 cannot be shown or is too large and was refused</numerusform>
            <numerusform>; the pictures numbered %1 cannot be shown or are too large and were refused</numerusform>
        </translation>
    </message>
    <message>
        <source>%1，仪器已断开连接</source>
        <translation>%1; the instrument was disconnected</translation>
    </message>
    <message>
        <source>%1，仪器停止了回应</source>
        <translation>%1; the instrument stopped answering</translation>
    </message>
    <message>
        <source>读取已取消，%1</source>
        <translation>Reading cancelled; %1</translation>
    </message>
    <message>
        <source>设置已发送，但仪器回应的设置多次损坏，无法确认是否已写入</source>
        <translation>Settings sent, but the settings read back came damaged each time: the write is not confirmed</translation>
    </message>
    <message>
        <source>仪器回应的设置 %1 次都已损坏，请检查连接线后重新读取</source>
        <translation>The instrument&apos;s settings came damaged each of the %1 times they were asked for; check the cable and read them again</translation>
    </message>
    <message>
        <source>仪器已断开连接</source>
        <translation>The instrument was disconnected</translation>
    </message>
    <message>
        <source>设置已发送，但仪器没有回应，无法确认是否已写入</source>
        <translation>Settings sent, but the instrument did not answer: the write is not confirmed</translation>
    </message>
    <message>
        <source>仪器 %1 秒内没有回应读取设置的请求</source>
        <translation>The instrument did not answer the request for its settings within %1 s</translation>
    </message>
    <message>
        <source>仪器报告的编号范围 %1 次都已损坏，请检查连接线后重试</source>
        <translation>The stored numbers the instrument reported came damaged each of the %1 times they were asked for; check the cable and try again</translation>
    </message>
    <message>
        <source>仪器 %1 秒内没有报告存储的编号范围</source>
        <translation>The instrument did not report the range of its stored numbers within %1 s</translation>
    </message>
</context>
<context>
    <name>UI_Config</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>选择保存的文件路径</source>
        <translation>Choose the data folder</translation>
    </message>
    <message>
        <source>打开图像文件.</source>
        <translation>Open image file</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>图片太大，无法用作标志。标志没有改变。</source>
        <translation>The picture is too large to be used as the logo. The logo is unchanged.</translation>
    </message>
    <message>
        <source>无法读取这个图片文件。标志没有改变。</source>
        <translation>Cannot read this picture file. The logo is unchanged.</translation>
    </message>
    <message>
        <source>设置无法保存（例如标志图片无法存储）。设置没有改变。</source>
        <translation>The settings cannot be saved (for example, the logo cannot be stored). The settings are unchanged.</translation>
    </message>
    <message>
        <source>设置文件保存在：%1</source>
        <translation>Settings are kept in: %1</translation>
    </message>
    <message>
        <source>选择图片...</source>
        <translation>Choose a picture...</translation>
    </message>
</context>
<context>
    <name>Verification</name>
    <message>
        <source>没有可用的冲击值</source>
        <translation>no impact with a number</translation>
    </message>
    <message>
        <source>冲击值的单位与标准块的单位 %1 不符</source>
        <translation>an impact is not in the block&apos;s unit %1</translation>
    </message>
    <message>
        <source>偏差 %1 %2 超出允差 ±%3 %2</source>
        <translation>deviation %1 %2 beyond the tolerance ±%3 %2</translation>
    </message>
    <message>
        <source>离散 %1 %2 超过限值 %3 %2</source>
        <translation>spread %1 %2 over the limit %3 %2</translation>
    </message>
    <message>
        <source>警告：标准块证书已于 %1 到期</source>
        <translation>warning: the block&apos;s certificate was due on %1</translation>
    </message>
</context>
<context>
    <name>VerificationHistory</name>
    <message>
        <source>校验记录</source>
        <translation>Verification log</translation>
    </message>
    <message>
        <source>筛选（标准块、操作员、仪器…）</source>
        <translation>Filter (block, operator, instrument…)</translation>
    </message>
    <message>
        <source>全部结果</source>
        <translation>All results</translation>
    </message>
    <message>
        <source>PASS</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>FAIL</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>标准块</source>
        <translation>Reference block</translation>
    </message>
    <message>
        <source>标准值</source>
        <translation>Certified value</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>偏差</source>
        <translation>Deviation</translation>
    </message>
    <message>
        <source>离散</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>冲击装置</source>
        <translation>Impact device</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>仪器</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>校验记录无法读取：%1</source>
        <translation>The verification log cannot be read: %1</translation>
    </message>
    <message>
        <source>共 %1 条记录，显示 %2 条</source>
        <translation>%1 verifications, %2 shown</translation>
    </message>
    <message>
        <source>；%1 条损坏的记录已跳过</source>
        <translation>; %1 damaged entries skipped</translation>
    </message>
    <message>
        <source>导出校验记录</source>
        <translation>Export the verification log</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>文件无法保存：%1</source>
        <translation>The file cannot be saved: %1</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
</context>
<context>
    <name>VerificationWindow</name>
    <message>
        <source>仪器校验</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>标准块</source>
        <translation>Reference block</translation>
    </message>
    <message>
        <source>新建…</source>
        <translation>New…</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>冲击值来自</source>
        <translation>Impacts from</translation>
    </message>
    <message>
        <source>仪器（在标准块上冲击）</source>
        <translation>The instrument (impacts on the block)</translation>
    </message>
    <message>
        <source>冲击次数</source>
        <translation>Impacts</translation>
    </message>
    <message>
        <source>已有测量</source>
        <translation>A measurement taken before</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>校验记录…</source>
        <translation>Verification log…</translation>
    </message>
    <message>
        <source>标准块列表无法读取：%1</source>
        <translation>The list of reference blocks cannot be read: %1</translation>
    </message>
    <message>
        <source>标准块列表无法保存：%1</source>
        <translation>The list of reference blocks cannot be saved: %1</translation>
    </message>
    <message>
        <source>删除标准块 %1？已有的校验记录不受影响。</source>
        <translation>Delete reference block %1? The verifications recorded stay as they are.</translation>
    </message>
    <message>
        <source>请先新建标准块。</source>
        <translation>Add a reference block first.</translation>
    </message>
    <message>
        <source>请先连接设备</source>
        <translation>Please connect the device first</translation>
    </message>
    <message>
        <source>仪器的单位为 %1，标准块 %2 的单位为 %3：请把仪器设为 %3。</source>
        <translation>The instrument measures in %1, block %2 is certified in %3: set the instrument to %3.</translation>
    </message>
    <message>
        <source>仪器设置：%1，%2，%3</source>
        <translation>Instrument settings: %1, %2, %3</translation>
    </message>
    <message>
        <source>测量：%1</source>
        <translation>measurement: %1</translation>
    </message>
    <message>
        <source>无法读取的冲击（%1），不计入</source>
        <translation>impact not readable (%1), not counted</translation>
    </message>
    <message>
        <source>%1：%2（单位与标准块不符）</source>
        <translation>%1: %2 (not the block&apos;s unit)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>请在标准块 %1 上冲击（%2/%3）</source>
        <translation>Make impacts on block %1 (%2/%3)</translation>
    </message>
    <message>
        <source>校验已停止，没有记录。</source>
        <translation>Verification stopped, nothing recorded.</translation>
    </message>
    <message>
        <source>校验已记录。</source>
        <translation>Verification recorded.</translation>
    </message>
    <message>
        <source>校验没有记录。</source>
        <translation>Verification not recorded.</translation>
    </message>
    <message>
        <source>校验记录无法保存：%1</source>
        <translation>The verification cannot be recorded: %1</translation>
    </message>
    <message>
        <source>平均值 %1 %4    偏差 %2 %4    离散 %3 %4</source>
        <translation>Mean %1 %4    deviation %2 %4    spread %3 %4</translation>
    </message>
    <message>
        <source>平均值在标准值 %1 %2 的允差 ±%3 %2 之内</source>
        <translation>The mean is within ±%3 %2 of the certified %1 %2</translation>
    </message>
    <message>
        <source>没有冲击，没有记录。</source>
        <translation>No impacts, nothing recorded.</translation>
    </message>
    <message>
        <source>选择标准块，然后点击“开始”。</source>
        <translation>Choose a block, then click &quot;Start&quot;.</translation>
    </message>
</context>
<context>
    <name>WriteFailure</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
</context>
<context>
    <name>flashtool</name>
    <message>
        <source>fileName </source>
        <translation>File name </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>len %1 Bytes</source>
        <translation>Length %1 bytes</translation>
    </message>
    <message>
        <source>CRC 0x</source>
        <translation>CRC 0x</translation>
    </message>
</context>
<context>
    <name>flashtool::DFUMain</name>
    <message>
        <source>Device Firmware Upgrade tool</source>
        <translation>Device firmware upgrade tool</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect device</translation>
    </message>
    <message>
        <source> FW Version </source>
        <translation> FW version </translation>
    </message>
    <message>
        <source>Device UUID </source>
        <translation>Device UUID </translation>
    </message>
    <message>
        <source>open hex File</source>
        <translation>Open firmware file</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Please open upgrade Firmware file before upgrade</source>
        <translation>Please open a firmware file before upgrading.</translation>
    </message>
    <message>
        <source>device disconnected </source>
        <translation>Device disconnected </translation>
    </message>
    <message>
        <source>No Firmware file</source>
        <translation>No firmware file</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>The instrument stays in its boot loader until it is upgraded again.</source>
        <translation>The instrument stays in its boot loader until it is upgraded again.</translation>
    </message>
    <message>
        <source>Upgrade running</source>
        <translation>Upgrade running</translation>
    </message>
    <message>
        <source>This file looks like an Intel HEX file: text, not a binary firmware image.</source>
        <translation>This file looks like an Intel HEX file: text, not a binary firmware image.</translation>
    </message>
    <message>
        <source>This file looks like text, not a binary firmware image.</source>
        <translation>This file looks like text, not a binary firmware image.</translation>
    </message>
    <message>
        <source>The instrument stores the bytes it is sent as they are. Upgrade with this file anyway?</source>
        <translation>The instrument stores the bytes it is sent as they are. Upgrade with this file anyway?</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Upgrade rejected: %1</source>
        <translation>Upgrade rejected: %1</translation>
    </message>
    <message>
        <source>The instrument rejected the image: %1 (firmware verification error)</source>
        <translation>The instrument rejected the image: %1 (firmware verification error)</translation>
    </message>
    <message>
        <source>Upgrade interrupted at %1 %</source>
        <translation>Upgrade interrupted at %1 %</translation>
    </message>
    <message>
        <source>Upgrade interrupted at %1 %: reconnect the instrument and upgrade again</source>
        <translation>Upgrade interrupted at %1 %: reconnect the instrument and upgrade again</translation>
    </message>
    <message>
        <source>Upgrade stopped: blocks too long</source>
        <translation>Upgrade stopped: blocks too long</translation>
    </message>
    <message>
        <source>Upgrade stopped: the instrument asked for blocks of %1 bytes, more than a reply can carry (%2)</source>
        <translation>Upgrade stopped: the instrument asked for blocks of %1 bytes, more than a reply can carry (%2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Upgrading…</source>
        <translation>Upgrading…</translation>
    </message>
    <message>
        <source>Close flashtool and stop the upgrade?</source>
        <translation>Close flashtool and stop the upgrade?</translation>
    </message>
    <message>
        <source>Disconnect and stop the upgrade?</source>
        <translation>Disconnect and stop the upgrade?</translation>
    </message>
    <message>
        <source>%1 is in use by another program. Close it (HTZ-710 holds the port while it is connected), then press &quot;Connect Device&quot;.</source>
        <translation>%1 is in use by another program. Close it (HTZ-710 holds the port while it is connected), then press &quot;Connect Device&quot;.</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>the port layer gave no reason</source>
        <translation>the port layer gave no reason</translation>
    </message>
    <message>
        <source>Port not opened</source>
        <translation>Port not opened</translation>
    </message>
    <message>
        <source>Upgrade finished: firmware %1</source>
        <translation>Upgrade finished: firmware %1</translation>
    </message>
    <message>
        <source>The instrument restarted with firmware version %1, the version it had before the upgrade: the same image again, or an upgrade that did not take.</source>
        <translation>The instrument restarted with firmware version %1, the version it had before the upgrade: the same image again, or an upgrade that did not take.</translation>
    </message>
    <message>
        <source>Upgrade finished: the instrument restarted with firmware version %1.
Before the upgrade: %2</source>
        <translation>Upgrade finished: the instrument restarted with firmware version %1.
Before the upgrade: %2</translation>
    </message>
    <message>
        <source>not told</source>
        <translation>not told</translation>
    </message>
    <message>
        <source>Upgrade unconfirmed</source>
        <translation>Upgrade unconfirmed</translation>
    </message>
    <message>
        <source>All blocks sent; the instrument has not come back within %1 s, so the upgrade is unconfirmed.
Reconnect the instrument and look at its firmware version.</source>
        <translation>All blocks sent; the instrument has not come back within %1 s, so the upgrade is unconfirmed.
Reconnect the instrument and look at its firmware version.</translation>
    </message>
    <message>
        <source>Waiting for the instrument to restart…</source>
        <translation>Waiting for the instrument to restart…</translation>
    </message>
    <message>
        <source>Reading the firmware version…</source>
        <translation>Reading the firmware version…</translation>
    </message>
    <message>
        <source>Connect the instrument first.</source>
        <translation>Connect the instrument first.</translation>
    </message>
    <message>
        <source>Boot loader requested: open the image and press &quot;Upgrade&quot;</source>
        <translation>Boot loader requested: open the image and press &quot;Upgrade&quot;</translation>
    </message>
</context>
<context>
    <name>ui_config</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>系统设定</source>
        <translation>System settings</translation>
    </message>
    <message>
        <source>PDF设定</source>
        <translation>PDF settings</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>数据存放目录</source>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>图片记录</source>
        <translation>Picture record</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>PDF LOGO</source>
        <translation>PDF logo</translation>
    </message>
    <message>
        <source>测试人员</source>
        <translation>Tester</translation>
    </message>
    <message>
        <source>公司名称</source>
        <translation>Company name</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>直方图</source>
        <translation>Histogram</translation>
    </message>
    <message>
        <source>折线图</source>
        <translation>Line chart</translation>
    </message>
    <message>
        <source>折线图和直方图</source>
        <translation>Line chart and histogram</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>报告末尾打印仪器校验（溯源信息）</source>
        <translation>End reports with the instrument&apos;s verification (traceability)</translation>
    </message>
</context>
</TS>
