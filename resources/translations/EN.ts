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
        <translation>DFUMain</translation>
    </message>
    <message>
        <source>Open Upgrade File</source>
        <translation>Open Upgrade File</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>GOTO bootloader</source>
        <translation>GOTO bootloader</translation>
    </message>
    <message>
        <source>refresh</source>
        <translation>refresh</translation>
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
        <translation>Mark as large error</translation>
    </message>
    <message>
        <source>标记其他测量类型数据</source>
        <translation>Mark as other measurement type</translation>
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
        <source>S.Dev</source>
        <translation>S.Dev</translation>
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
        <translation>Write some remarks here....</translation>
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
</context>
<context>
    <name>NavButton</name>
    <message>
        <source>菜单按钮</source>
        <translation>Menu button</translation>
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
        <translation>Open image file.</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>保存到图像文件</source>
        <translation>Save to image file</translation>
    </message>
    <message>
        <source>Image File</source>
        <translation>Image File</translation>
    </message>
    <message>
        <source>无法创建文件，请使用管理员权限运行程序。</source>
        <translation>Cannot create the file. Please run the program with administrator rights.</translation>
    </message>
</context>
<context>
    <name>PictureReceiver</name>
    <message>
        <source>正在检索编号</source>
        <translation>Searching for number </translation>
    </message>
    <message>
        <source> 的图片</source>
        <translation>&apos;s picture</translation>
    </message>
    <message>
        <source>正在读取编号</source>
        <translation>Reading number </translation>
    </message>
</context>
<context>
    <name>RecordDecoder</name>
    <message>
        <source>从设备上传</source>
        <translation>Uploaded from device </translation>
    </message>
    <message>
        <source>正在读取第</source>
        <translation>Reading </translation>
    </message>
    <message>
        <source>条数据</source>
        <translation> records</translation>
    </message>
</context>
<context>
    <name>SerialHandle</name>
    <message>
        <source>设备上没有图片！</source>
        <translation>There are no pictures on the device!</translation>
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
        <source>使用指定的串口设备（例如仿真器的伪终端），不按 USB 标识查找仪器。</source>
        <translation>Use this serial device (for example the simulator&apos;s pseudo-terminal) instead of searching for the instrument by its USB identifiers.</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>path</translation>
    </message>
    <message>
        <source>未知参数：%1</source>
        <translation>Unknown argument: %1</translation>
    </message>
</context>
<context>
    <name>flashtool</name>
    <message>
        <source>fileName </source>
        <translation>fileName </translation>
    </message>
    <message>
        <source>version %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>len %1 Bytes</source>
        <translation>len %1 Bytes</translation>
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
        <translation>Device Firmware Upgrade tool</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Connect Device</source>
        <translation>Connect Device</translation>
    </message>
    <message>
        <source> FW Version </source>
        <translation> FW Version </translation>
    </message>
    <message>
        <source>Device UUID </source>
        <translation>Device UUID </translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>固件校验错误</source>
        <translation>Firmware verification error</translation>
    </message>
    <message>
        <source>open hex File</source>
        <translation>open hex File</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Please open upgrade Firmware file before upgrade</source>
        <translation>Please open upgrade Firmware file before upgrade</translation>
    </message>
    <message>
        <source>device disconnected </source>
        <translation>device disconnected </translation>
    </message>
    <message>
        <source>No Firmware file</source>
        <translation>No Firmware file</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Ready</translation>
    </message>
</context>
</TS>
